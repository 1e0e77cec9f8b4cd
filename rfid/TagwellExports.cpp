// The exports of the RFID box library over the reader maker's library.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/TextCodec.h"
#include "rfid/ReaderBinding.h"
#include "rfid/Tagwell.h"
#include "rfid/TagwellPorts.h"
#include "unit/log/Log.h"

namespace {

// An index into the reader's own table of speeds, not a rate; OpenComPort receives it unchanged.
constexpr unsigned char kBaudIndex = 5;
// Counted in 16-bit words. The EPC bank begins with its CRC and protocol control words, 0 and 1,
// so the EPC itself starts at word 2.
constexpr unsigned char kFirstEpcWord = 2;
// Eight words are 16 bytes, of which the read export renders only the first kTagwellReadChars / 2.
constexpr unsigned char kReadWords = 8;
constexpr unsigned char kWriteLengthArgument = 12;
constexpr int kMaxReadEpcBytes = 127;
constexpr int kMaxWriteEpcBytes = 255;  // the reader takes the EPC length as one byte

// The tags' default access password: the library holds no secret of its own.
struct AccessPassword {
    unsigned char bytes[4] = {0, 0, 0, 0};
};

// A refused call: logged, false, and nothing reaches the reader.
bool refuse(const char* function, const char* why) {
    QV_LOG_INFO << function << " error: " << why;
    return false;
}

}  // namespace

extern "C" {

// The exports that talk to the reader refuse until this has succeeded; the port list works without
// it.
bool initTagwellService(void) { return ReaderBinding::instance().load(); }

// Scans the ports anew on each call. The returned text is a copy that the caller releases with
// freeData.
char* Tagwell_getAllTagwell(void) {
    QV_LOG_INFO << "getAllTagwell";
    return qvbuffers::copyText(TagwellPorts::TagwellPortMap(TagwellPorts::scanTagwellPorts(serial::listPorts())));
}

// The reader writes into the session's address and portHandle, and the later calls pass both back.
// A reader that answers as 07 is opened under FF and addressed as 07 from then on.
bool Tagwell_OpenComPort(int port) {
    return ReaderBinding::instance().call("Tagwell_OpenComPort", [&](ReaderSession& r) {
        if (r.OpenComPort(port, &r.address, kBaudIndex, &r.portHandle) == 0) return true;
        QV_LOG_INFO << "Tagwell_OpenComPort error!";
        return false;
    });
}

bool Tagwell_CloseComPort(void) {
    return ReaderBinding::instance().call("Tagwell_CloseComPort", [](ReaderSession& r) {
        const bool ok = r.CloseComPort() == 0;
        QV_LOG_INFO << (ok ? "Tagwell_CloseComPort ok!" : "Tagwell_CloseComPort error!");
        return ok;
    });
}

bool Tagwell_SetPowerDbm(int dbm) {
    return ReaderBinding::instance().call("Tagwell_SetPowerDbm", [&](ReaderSession& r) {
        const bool ok = r.SetPowerDbm(&r.address, dbm, r.portHandle) == 0;
        QV_LOG_INFO << (ok ? "Tagwell_SetPowerDbm ok!" : "Tagwell_SetPowerDbm error!");
        return ok;
    });
}

bool Tagwell_GetPowerDbm(unsigned char* power) {
    if (!power) return refuse("Tagwell_GetPowerDbm", "no power buffer!");
    return ReaderBinding::instance().call("Tagwell_GetPowerDbm", [&](ReaderSession& r) {
        // Scratch space for the fields this export does not hand out; the reader writes the power
        // straight into the caller's byte.
        unsigned char info[6][kUhfInfoBytes] = {};
        return r.GetReaderInformation(&r.address, info[0], info[1], info[2], info[3], info[4], power, info[5],
                                      r.portHandle) == 0;
    });
}

bool Tagwell_Inventory_G2(long* cardNum, unsigned char* out, long* totalLen) {
    if (!cardNum || !out || !totalLen) return refuse("Tagwell_Inventory_G2", "null argument!");
    return ReaderBinding::instance().call("Tagwell_Inventory_G2", [&](ReaderSession& r) {
        unsigned char list[kUhfDataBytes] = {};
        const int status = r.Inventory_G2(&r.address, 0, 0, 0, list, totalLen, cardNum, r.portHandle);
        // Unlike the other reader calls, 0 is not a success here. The reader has been given
        // cardNum and totalLen directly, so after a failure they hold whatever it left in them.
        if (status < 1 || status > 4) {
            QV_LOG_INFO << "Tagwell_Inventory_G2 fail!";
            return false;
        }
        // The list's first byte (the first tag's length) is dropped; a length the reader got
        // wrong cannot take the copy past the list.
        const long count = *totalLen <= 0 ? 0 : std::min(*totalLen - 1, kTagwellInventoryBytes);
        // A 12-byte and a 4-byte tag make a list of 1 + 12 + 1 + 4 = 18 bytes, of which 17 are
        // copied. Totals of zero or less became 0 before the subtraction, so even LONG_MIN cannot
        // overflow.
        std::memcpy(out, list + 1, static_cast<size_t>(count));
        *totalLen = count;
        QV_LOG_INFO << "Tagwell_Inventory_G2 success!";
        return true;
    });
}

bool Tagwell_ReadCard_G2(unsigned char* epc, int epcLen, char* out, int* outLen) {
    if (!out || !outLen) return refuse("Tagwell_ReadCard_G2", "null argument!");
    // A null epc is accepted only with length 0.
    if (epcLen < 0 || epcLen > kMaxReadEpcBytes || (epcLen > 0 && !epc))
        return refuse("Tagwell_ReadCard_G2", "EPC length out of range!");
    return ReaderBinding::instance().call("Tagwell_ReadCard_G2", [&](ReaderSession& r) {
        unsigned char data[kUhfDataBytes] = {};
        AccessPassword password;
        int errorCode = 0;
        const int status = r.ReadCard_G2(&r.address, epc, kUhfEpcBank, kFirstEpcWord, kReadWords, password.bytes, 0,
                                         0, 0, data, static_cast<unsigned char>(epcLen), &errorCode, r.portHandle);
        // Returning here leaves out and *outLen as the caller had them.
        if (status != 0) {
            QV_LOG_INFO << "Tagwell_GetTagwellData error!";
            return false;
        }
        char text[kTagwellReadChars + 1];
        // Each snprintf writes two digits and a terminator, which the next pair overwrites. The
        // last terminator needs the extra byte of text, a byte the caller's buffer is not asked to
        // have.
        for (int i = 0; i < kTagwellReadChars / 2; ++i) std::snprintf(text + 2 * i, 3, "%02X", data[i]);
        std::memcpy(out, text, kTagwellReadChars);  // unterminated: the caller has *outLen
        *outLen = kTagwellReadChars;
        QV_LOG_INFO << "Tagwell_GetTagwellData success!";
        return true;
    });
}

// *len goes in as a count of hex characters and comes out as a count of bytes, 24 becoming 12. A
// refused call leaves it alone, but once the reader is called it has changed even if the write
// fails.
bool Tagwell_WriteCard_G2(unsigned char* epc, int epcLen, const char* hexData, int* len) {
    constexpr const char* kName = "Tagwell_WriteCard_G2";
    if (!hexData || !len) return refuse(kName, "null argument!");
    const int chars = *len;
    if (chars < 0 || chars > kTagwellMaxWriteHexChars) return refuse(kName, "data length out of range!");
    // strnlen looks at no more than chars bytes, so the text needs no terminator when it is long
    // enough. "AABB" with length 6 gives 4 and is refused before the conversion could read past
    // its end.
    if (static_cast<int>(strnlen(hexData, static_cast<size_t>(chars))) < chars)
        return refuse(kName, "data shorter than its length!");
    // The length is cast to one byte below, where 256 would turn into 0.
    if (epcLen < 0 || epcLen > kMaxWriteEpcBytes || (epcLen > 0 && !epc))
        return refuse(kName, "EPC length out of range!");
    unsigned char data[kUhfDataBytes] = {};
    if (!platform::TextCodec::hexToBytes(hexData, static_cast<size_t>(chars), data))
        return refuse(kName, "data is not hex text!");
    return ReaderBinding::instance().call(kName, [&](ReaderSession& r) {
        AccessPassword password;
        int errorCode = 0;
        *len = chars / 2;
        const int status = r.WriteCard_G2(&r.address, epc, kUhfEpcBank, kFirstEpcWord, kWriteLengthArgument, data,
                                          password.bytes, 0, 0, 0, len, static_cast<unsigned char>(epcLen), &errorCode,
                                          r.portHandle);
        QV_LOG_INFO << (status == 0 ? "WriteCard_G2 success!" : "WriteCard_G2 fail!");
        return status == 0;
    });
}

void setPrintLog(void) {}

}  // extern "C"
