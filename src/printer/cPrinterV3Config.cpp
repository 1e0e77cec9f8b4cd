// The third generation's configuration and service commands: single exchanges whose arguments
// are checked before anything is sent, the page-size commands, the rows by position, the
// photocell reading, the status request and the start of a firmware update.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/HexText.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

constexpr int kReadSize = cPrinter::kRecvBufferSize;
// Data bytes one frame carries (the builder's area less head, two length bytes, check and tail).
constexpr size_t kMaxData = cPrinter::kMaxFrameSize - 8;

std::vector<uint8_t> be(int64_t v, int bytes) {
    std::vector<uint8_t> out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
    return out;
}

bool allHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void eraseFirst(std::string& s, char c) {
    const auto at = s.find(c);
    if (at != std::string::npos) s.erase(at, 1);
}

// An argument the command cannot carry: its console line, nothing sent, no record.
bool refuse(const char* line) {
    Console::line(line);
    return false;
}

}  // namespace

// One command of the single exchange: its code and what each outcome writes.
struct cPrinterV3::ServiceCommand {
    uint8_t command;
    const char* errorLine;    // console line when the exchange fails (result 1)
    const char* timeoutText;  // recorded with 22 when nothing came (null: nothing)
    const char* refuseText;   // recorded with -1 when the printer says 0 (null: nothing)
};

namespace {

using Service = cPrinterV3::ServiceCommand;

const Service kPrintCount = {0x15, "error:qvSetPrintCount->qvPrintSendCommand error!",
                             "printer command timeout or refuse!", nullptr};
const Service kEncodeKey = {0x1C, "error:qvSetEncodeKey->qvPrintSendCommand error!", nullptr, nullptr};
const Service kMotorDrive = {0x24, "error:qvSetMotorDrive->qvPrintSendCommand error!", "qvSetMotorDrive timeout!",
                             nullptr};
const Service kAutoPaper = {0x25, "error:qvSetAutoPaperDelivery->qvPrintSendCommand error!",
                            "qvSetAutoPaperDelivery timeout!", nullptr};
const Service kHardwareVersion = {0x29, "error:qvSetHardwareVersion->qvPrintSendCommand error!",
                                  "qvSetHardwareVersion timeout!", "printer command refuse!"};
const Service kSnCode = {0x2A, "error:qvSetSnCode->qvPrintSendCommand error!", "qvSetSnCode timeout!", nullptr};
const Service kSenserLimit = {0x2B, "error:qvSetModifySenserLimit->qvPrintSendCommand error!",
                              "qvSetModifySenserLimit timeout!", nullptr};
const Service kTestPage = {0x80, "error:qvSetPrintTestPage->qvPrintSendCommand error!", "qvSetPrintTestPage timeout!",
                           nullptr};
const Service kWifiSsid = {0xA0, "error:qvSetWifiSsid->qvPrintSendCommand error!", "qvSetWifiSsid timeout!", nullptr};
const Service kWifiPassword = {0xA1, "error:qvSetWifiPassword->qvPrintSendCommand error!",
                               "qvSetWifiPassword timeout!", nullptr};
const Service kCancel = {0xDA, "error:qvSetCanclePrint->qvPrintSendCommand error!", "qvSetCanclePrint timeout!",
                         nullptr};
const Service kDisconnect = {0xFE, "error:qvSetDiscannnect->qvPrintSendCommand error!", "qvSetDiscannnect timeout!",
                             nullptr};

}  // namespace

bool cPrinterV3::runService(const ServiceCommand& c, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    const uint16_t word = c.command;
    buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    unsigned char reply[kReplyBufferSize] = {};
    switch (qvPrintSendCommand(frame, reply, kReadSize, 2, answerFor(frame))) {
    case kSendRefused: return refuse(c.errorLine);
    case kSendNoFrame:
        if (c.timeoutText) setPrintLastError(false, 22, c.timeoutText);
        return false;
    case kSendPortFailed: return false;
    default: break;  // an answer, or the no-support frame, whose data byte is judged as the status
    }
    if (reply[4] == 0) {
        if (c.refuseText) setPrintLastError(false, -1, c.refuseText);
        return false;
    }
    return true;
}

bool cPrinterV3::qvSetPrintCount(int count) {
    if (count < 0 || count > kMaxField) return refuse("count must be 0~65535");
    return runService(kPrintCount, be(count, 2));
}

bool cPrinterV3::qvSetEncodeKey(std::string key) {
    if (!allHex(key)) return refuse("key must be hex");
    if (key.size() != 32) return refuse("key must be 16 bit");
    return runService(kEncodeKey, hexStringToBytes(key));
}

bool cPrinterV3::qvSetMotorDrive() { return runService(kMotorDrive, {0x01}); }
bool cPrinterV3::qvSetAutoPaperDelivery() { return runService(kAutoPaper, {0x01}); }

bool cPrinterV3::qvSetHardwareVersion(std::string version) {
    const bool shaped = (version.size() == 5 || version.size() == 6) && (version[0] == 'V' || version[0] == 'v') &&
                        version.find('.') != std::string::npos;
    if (!shaped) return refuse("Error hardware version format!");
    eraseFirst(version, 'V');
    eraseFirst(version, 'v');
    eraseFirst(version, '.');
    // Two bytes carry it: digits they cannot hold are refused, not cut.
    if (version.empty() || version.size() > 4 || !allHex(version)) return refuse("Error hardware version format!");
    version.insert(0, 4 - version.size(), '0');
    return runService(kHardwareVersion, hexStringToBytes(version));
}

bool cPrinterV3::qvSetSnCode(std::string serialNumber) {
    if (!allHex(serialNumber)) return refuse("sn must be hex");
    if (serialNumber.size() != 10) return refuse("sn must be 5 bit");
    return runService(kSnCode, hexStringToBytes(serialNumber));
}

bool cPrinterV3::qvSetModifySenserLimit(uint8_t type, uint8_t first, uint8_t second) {
    if (type != 1 && type != 2) {
        Console::line(std::string("senser limit type must be 1 or 2,error value:") + static_cast<char>(type));
        return false;
    }
    return runService(kSenserLimit, {type, first, second});
}

bool cPrinterV3::qvSetPrintTestPage() { return runService(kTestPage, {0x01}); }

bool cPrinterV3::qvSetWifiSsid(std::string ssid) {
    if (ssid.empty()) return refuse("wifi name mustn't be 0 bit");
    if (ssid.size() > kMaxData) return refuse("wifi name too long");
    return runService(kWifiSsid, std::vector<uint8_t>(ssid.begin(), ssid.end()));
}

bool cPrinterV3::qvSetWifiPassword(std::string password) {
    if (password.empty()) return refuse("wifi password mustn't be 0 bit");
    if (password.size() > kMaxData) return refuse("wifi password too long");
    return runService(kWifiPassword, std::vector<uint8_t>(password.begin(), password.end()));
}

bool cPrinterV3::qvSetCanclePrint() { return runService(kCancel, {0x01}); }
bool cPrinterV3::qvSetDiscannnect() { return runService(kDisconnect, {0x01}); }

bool cPrinterV3::qvSetPostionTransferMode(int row, int column, int sendTimes, std::string printData) {
    if (row < 0 || column < 0) return refuse("row and column index must be > 0");
    if (sendTimes < 1) return refuse("send times must be > 1");
    if (printData.empty()) return refuse("printData  mustn't be 0 bit");
    if (row > kMaxField) return refuse("row must be 0~65535");
    if (column > 0xFFFFFF) return refuse("column must be 0~16777215");
    if (sendTimes > 255) return refuse("send times must be 1~255");
    if (printData.size() > kMaxData - 6) return refuse("printData too long");
    std::vector<uint8_t> data = be(row, 2);
    const auto col = be(column, 3);
    data.insert(data.end(), col.begin(), col.end());
    data.push_back(static_cast<uint8_t>(sendTimes));
    data.insert(data.end(), printData.begin(), printData.end());
    std::vector<uint8_t> frame;
    const uint16_t word = 0x83;
    buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    unsigned char reply[kReplyBufferSize] = {};
    // Byte 4 of whatever came is judged, whatever the exchange's result: an answer's status, the
    // no-support frame's data byte, an error frame's status; nothing received leaves it 0.
    qvPrintSendCommand(frame, reply, kReadSize, 2, answerFor(frame));
    return reply[4] != 0;
}

bool cPrinterV3::qvSetPhotocellData(std::string* out) {
    std::vector<uint8_t> frame;
    const uint16_t word = 0x50;
    const uint8_t one = 0x01;
    buildPacket(frame, &word, &one, 1);
    unsigned char reply[kReplyBufferSize] = {};
    qvPrintSendCommand(frame, reply, kReadSize, 2, answerFor(frame));
    // The answer as text up to its first zero byte, never past the buffer.
    const size_t n = strnlen(reinterpret_cast<const char*>(reply), sizeof reply);
    if (out) out->assign(reinterpret_cast<const char*>(reply), n);
    return true;
}

bool cPrinterV3::qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply, size_t capacity) {
    if (!port()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
    if (parameterType != 1 && parameterType != 2) return refuse("parameterType  must be 1 or 2");
    std::vector<uint8_t> frame;
    const uint16_t word = 0xDC;
    const uint8_t type = static_cast<uint8_t>(parameterType);
    buildPacket(frame, &word, &type, 1);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::memset(reply, 0, capacity);
        const int r = qvPrintSendCommand(frame, reply, capacity, kReadSize, 15, answerFor(frame));
        if (r == kSendOk && reply[2] == 0xDD) return true;
        if (r == kSendRefused || r == kSendPortFailed) {
            QV_LOG_ERROR << "error:qvSetPrinterHighLevelInfo->qvPrintSendCommand error!";
            setPrintLastError(false, -1, "qvSetPrinterHighLevelInfo error!");
            return false;
        }
    }
    setPrintLastError(false, -1, "qvSetPrinterHighLevelInfo timeout!");
    QV_LOG_ERROR << "error:qvSetPrinterHighLevelInfo timeout!";
    return false;
}

bool cPrinterV3::qvSetUpdateFirmware(std::string version) {
    uint8_t field[2];
    // Two bytes carry the version: a text they cannot hold is refused (its record stored).
    if (!firmwareVersionField(version, field)) return false;
    std::vector<uint8_t> frame;
    const uint16_t word = 0xF5;
    buildPacket(frame, &word, field, 2);
    unsigned char reply[kReplyBufferSize] = {};
    const int r = qvPrintSendCommand(frame, reply, kReadSize, 50, answerFor(frame));
    if (r == kSendRefused || r == kSendNoFrame || r == kSendPortFailed) {
        setPrintLastError(false, 6, "qvSetUpdateFirmware timeout!");
        return false;
    }
    // An answer, or the no-support frame, whose data byte is judged as the status.
    if (reply[4] == 0) {
        setPrintLastError(false, 5, "qvSetUpdateFirmware refuse!");
        return false;
    }
    return true;
}
