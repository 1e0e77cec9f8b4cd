// GvrZ queries: host status, the extended status, file listings, text queries, setting cells
// and the label counters. Every reply is read into a bounded buffer and scanned into bounded
// fields; a reply the printer garbles reads as clear flags or code 17, never past a field.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder/CommandText.h"
#include "core/SdkLog.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"
#include "platform/Clock.h"
#include "valdric/Connection.h"
#include "valdric/Printer.h"

using bsdk::commandText;
using platform::Clock;

namespace {

constexpr const char* kCls = "CommandMethordGvrZ";
constexpr unsigned int kNameSlot = 260;
constexpr unsigned int kMaxNames = 100;
constexpr size_t kMaxLine = 999;

struct FreeReply {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Reply = std::unique_ptr<unsigned char, FreeReply>;

// The three-line host status: 12 values, 11 values, a text of at most 11 characters and a value.
struct HostStatusReply {
    int l1[12] = {};
    int l2[11] = {};
    char text[12] = {};
    int last = 0;
};

HostStatusReply scanHostStatus(const char* reply) {
    HostStatusReply r;
    std::sscanf(reply,
                "\x02%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\x03\r\n"
                "\x02%d,%d,%d,%d,%d,%d,%d,%d,%08d,%d,%d\x03\r\n"
                "\x02%11[^,],%d\x03",
                &r.l1[0], &r.l1[1], &r.l1[2], &r.l1[3], &r.l1[4], &r.l1[5], &r.l1[6], &r.l1[7], &r.l1[8], &r.l1[9],
                &r.l1[10], &r.l1[11], &r.l2[0], &r.l2[1], &r.l2[2], &r.l2[3], &r.l2[4], &r.l2[5], &r.l2[6], &r.l2[7],
                &r.l2[8], &r.l2[9], &r.l2[10], r.text, &r.l1[9]);
    return r;
}

struct FileListing {
    int first = 0;
    int second = 0;
    std::vector<std::string> names;  // at most kMaxNames, each at most 259 characters
    unsigned int dropped = 0;        // names beyond kMaxNames
};

// Walks a "^HW" listing: "*" lines name files, "-" lines carry numbers (the second and third fill
// the two numbers), STX and ETX between lines are skipped.
FileListing parseListing(const unsigned char* bytes, unsigned int length) {
    FileListing out;
    enum { Outside, Name, Number } state = Outside;
    int dashes = 0;
    std::string line;
    bool started = false;
    for (unsigned int i = 0; i < length; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (state == Outside) {
            if (c == 0x02 || c == 0x03) continue;
            if (c == '*') {
                state = Name;
            } else if (c == '-') {
                state = Number;
                ++dashes;
            }
            line.clear();
            started = false;
            continue;
        }
        if (!started && c == ' ') continue;
        started = true;
        if (line.size() < kMaxLine) line += c;
        if (c != '\n') continue;
        if (state == Name) {
            const std::string name = line.substr(0, line.find_first_of(" \r\n"));
            if (!name.empty() && out.names.size() < kMaxNames) {
                out.names.push_back(name.substr(0, kNameSlot - 1));
            } else if (!name.empty()) {
                ++out.dropped;
            }
        } else if (dashes == 2) {
            out.first = std::atoi(line.c_str());
        } else if (dashes == 3) {
            out.second = std::atoi(line.c_str());
        }
        state = Outside;
    }
    return out;
}

std::string extensionOf(const std::string& name) {
    const size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool anyName(const std::string&) { return true; }
bool imageName(const std::string& n) {
    const std::string e = extensionOf(n);
    return e == ".GRF" || e == ".PNG" || e == ".BMP" || e == ".PCX";
}
bool fontName(const std::string& n) {
    const std::string e = extensionOf(n);
    return e == ".TTF" || e == ".TTE" || e == ".FNT" || e == ".OTF";
}

// Sign and magnitude of a setting byte: bit 7 is the sign.
int signMagnitude(unsigned int v) { return (v & 0x80) ? -static_cast<int>(v & 0x7F) : static_cast<int>(v & 0x7F); }

}  // namespace

int CommandMethordGvrZ::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    Reply reply(queryText("~HS", &length));
    const HostStatusReply r = scanHostStatus(reinterpret_cast<const char*>(reply.get()));
    status->paused = static_cast<uint32_t>(r.l1[2]);
    status->paperOut = static_cast<uint32_t>(r.l1[1]);
    status->paperNearOut = 0;
    status->headTooHot = (r.l1[11] == 1 || r.l1[10] == 1) ? 1 : 0;
    status->headOpened = static_cast<uint32_t>(r.l2[2]);
    status->receiveBufferFull = static_cast<uint32_t>(r.l1[5]);
    status->ribbonOut = static_cast<uint32_t>(r.l2[3]);
    status->cutterError = 0;
    status->otherError = 0;
    status->printerBusy = r.l1[4] != 0 ? 1 : 0;
    const bool stopped = status->paused == 1 || status->paperOut == 1 || status->headTooHot == 1 ||
                         status->headOpened == 1 || status->receiveBufferFull == 1 || status->ribbonOut == 1;
    status->ready = stopped ? 0 : 1;
    return 0;
}

int CommandMethordGvrZ::cmdGetPrinterStatusEX(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    Reply reply(queryText("~HQES", &length));
    if (length == 0) reply.reset(queryText("~HQES", &length));
    // Silence twice is no status: it must not read as a ready printer.
    if (length == 0) bsdk::failCode(kCls, "cmdGetPrinterStatusEX", 17);
    const uint32_t size = status->size;
    std::memset(status, 0, sizeof *status);
    status->size = size;
    const unsigned char b = reply.get()[0];
    if (b == 0) status->ready = 1;
    if (b & 0x01) status->headTooHot = 1;
    if (b & 0x02) status->headOpened = 1;
    if (b & 0x04) status->otherError = 1;
    if (b & 0x08) status->paperNearOut = 1;
    if (b & 0xF0) status->otherError = 1;
    return 0;
}

int CommandMethordGvrZ::listNames(const char* pattern, bool (*keep)(const std::string&), char* destination,
                                  unsigned int capacity, unsigned int* count, unsigned int* bytes) {
    unsigned int length = 0;
    Reply reply(queryUntilMarker(commandText("^XA^HW%s^XZ\r\n", pattern).c_str(), &length, "\x03"));
    const FileListing listing = parseListing(reply.get(), length);
    if (listing.dropped)
        bsdk::logNote(kCls, "readFileListing",
                      ("the listing names more than 100 files: " + std::to_string(listing.dropped) + " dropped.").c_str());
    unsigned int kept = 0;
    for (const auto& name : listing.names) {
        if (!keep(name)) continue;
        // Only whole slots that fit the caller's destination are written.
        if (destination && (kept + 1) * kNameSlot <= capacity) {
            char* slot = destination + kept * kNameSlot;
            std::memset(slot, 0, kNameSlot);
            std::memcpy(slot, name.c_str(), name.size());
        }
        ++kept;
    }
    if (count) *count = kept;
    if (bytes) *bytes = kNameSlot * kept;
    return 0;
}

int CommandMethordGvrZ::cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                                             unsigned int* bytes) {
    return listNames("*:*.ZPL", anyName, destination, capacity, count, bytes);
}

int CommandMethordGvrZ::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    return listNames("*:*.*", imageName, destination, capacity, count, bytes);
}

int CommandMethordGvrZ::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    return listNames("*:*.*", fontName, destination, capacity, count, bytes);
}

int CommandMethordGvrZ::cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity,
                                                unsigned int* length, unsigned int* bytes) {
    if (!name) return 3;
    unsigned int received = 0;
    Reply reply(queryUntilMarker(commandText("^XA^HF%s^XZ\r\n", name).c_str(), &received, "^XZ"));
    if (destination) std::memcpy(destination, reply.get(), std::min(received, capacity));
    if (length) *length = received;
    if (bytes) *bytes = received;
    return 0;
}

int CommandMethordGvrZ::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    unsigned int length = 0;
    Reply reply(queryUntilMarker("^XA^HW*:A.FNT^XZ\r\n", &length, "\x03"));
    const FileListing listing = parseListing(reply.get(), length);
    if (first) *first = static_cast<unsigned int>(listing.second);
    if (second) *second = static_cast<unsigned int>(listing.first);
    return 0;
}

int CommandMethordGvrZ::textQuery(const char* query, char* buffer, unsigned int size) {
    if (!buffer || size == 0) return 3;
    unsigned int length = 0;
    Reply reply(queryText(query, &length));
    const size_t n = std::min<size_t>(strnlen(reinterpret_cast<const char*>(reply.get()), length), size - 1);
    std::memcpy(buffer, reply.get(), n);
    buffer[n] = '\0';
    return 0;
}

int CommandMethordGvrZ::cmdGetPrinterName(char* buffer, unsigned int size) {
    return textQuery("~WN00@ini,r,PrinterName~\r\n", buffer, size);
}

int CommandMethordGvrZ::cmdGetFirmwareVersion(char* buffer, unsigned int size) {
    return textQuery("~WN01@version~\r\n", buffer, size);
}

int CommandMethordGvrZ::cmdGetSerialNumber(char* buffer, unsigned int size) {
    return textQuery("~WN00@ini,r,Serial0~\r\n", buffer, size);
}

int CommandMethordGvrZ::cmdGetPrintSpeed() {
    const unsigned int a = queryHexValue("~WN00@eep,r,0x0f,0,15~\r\n") * 100u;
    const unsigned int tenths = (a / 254) % 10;
    const unsigned int c = (a / 2540) * 10;
    return static_cast<int>(tenths < 4 ? c : tenths <= 5 ? c + 5 : c + 10);
}

int CommandMethordGvrZ::cmdGetPrintDensity() { return static_cast<int>(queryHexValue("~WN00@eep,r,12,0,7~\r\n")); }

int CommandMethordGvrZ::cmdGetPaperMode() {
    switch (queryHexValue("~WN00@eep,r,1C,0,2~\r\n")) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 1;
    default: bsdk::failCode(kCls, "cmdGetPaperMode", 17);
    }
}

int CommandMethordGvrZ::cmdGetResolution() {
    return static_cast<int>(static_cast<float>(queryHexValue("~WN00@eep,r,0x18,0,7~\r\n")) * 25.4f);
}

int CommandMethordGvrZ::cmdGetSensorMode() { return queryHexValue("~WN00@eep,r,0x2B,0,2~\r\n") == 0 ? 2 : 3; }

int CommandMethordGvrZ::cmdGetLabellength() {
    const unsigned int continuous = queryHexValue("~WN00@eep,r,0x1C,0,2~\r\n");
    return static_cast<int>(queryHexValue(continuous ? "~WN00@eep,r,0x1B,0,15~\r\n" : "~WN00@eep,r,0x1E,0,15~\r\n"));
}

int CommandMethordGvrZ::cmdGetTearOffset() { return signMagnitude(queryHexValue("~WN00@eep,r,0x01,0,7~\r\n")); }

int CommandMethordGvrZ::cmdGetPrintVerticalOffset() {
    return signMagnitude(queryHexValue("~WN00@eep,r,0x01,8,15~\r\n"));
}

int CommandMethordGvrZ::cmdGetPrintHorizontalOffset() {
    return -static_cast<int16_t>(static_cast<uint16_t>(queryHexValue("~WN00@eep,r,0x0C,0,15~\r\n")));
}

int CommandMethordGvrZ::cmdGetPrintMode() {
    switch (queryHexValue("~WN00@eep,r,0x1C,4,7~\r\n")) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: bsdk::failCode(kCls, "cmdGetPrintMode", 17);
    }
}

int CommandMethordGvrZ::cmdGetPrintMethod() { return queryHexValue("~WN00@eep,r,0x0D,0,1~\r\n") == 0 ? 1 : 2; }

int CommandMethordGvrZ::cmdGetPrintDirection() { return queryHexValue("~WN00@eep,r,0x48,0,1~\r\n") == 0 ? 1 : 2; }

namespace {
constexpr unsigned int kCounterBuffer = 100;

// The number after the first "=" of a reply holding "PrintPcsNum=", or nothing.
bool pcsNumber(const char* reply, int* value) {
    if (!std::strstr(reply, "PrintPcsNum=")) return false;
    *value = std::atoi(std::strchr(reply, '=') + 1);
    return true;
}
}  // namespace

int CommandMethordGvrZ::cmdGetPrintPcsNum(int flag) {
    char reply[kCounterBuffer] = {};
    unsigned int length = 0;
    int value = 0;
    if ((flag & 0xFF) == 0) {
        send("~wn25@printpcs,r");
        Clock::sleepMs(150);
        readReply(reinterpret_cast<unsigned char*>(reply), kCounterBuffer - 1, &length);
        if (length > 0 && pcsNumber(reply, &value)) return value;
        Clock::sleepMs(200);
    }
    std::memset(reply, 0, sizeof reply);
    readReply(reinterpret_cast<unsigned char*>(reply), kCounterBuffer - 1, &length);
    if (length > 0 && pcsNumber(reply, &value)) return value;
    return 0;
}

int CommandMethordGvrZ::cmdReadCount(int* count, int* second, char* status) {
    char reply[kCounterBuffer] = {};
    unsigned int length = 0;
    // The report comes unasked once counting runs; wait for it no longer than the read time-out.
    const uint64_t deadline = Clock::tickMs() + getPrinter()->getConnection()->getReadTimeout();
    do {
        readReply(reinterpret_cast<unsigned char*>(reply), kCounterBuffer - 1, &length);
    } while (length == 0 && Clock::tickMs() < deadline);
    const char* stx = static_cast<const char*>(std::memchr(reply, 0x02, length));
    if (!stx) return -1;
    const std::string report(stx, reply + length - stx);
    if (report.size() < 18) return -1;  // shorter than its fields
    auto field = [&](size_t from, size_t to) {
        std::string f;
        for (size_t i = from; i <= to; ++i)
            if (report[i] != ' ') f += report[i];
        return f;
    };
    const std::string flags = field(13, 17);
    if (count) *count = std::atoi(field(1, 8).c_str()) + 1;
    if (second) *second = std::atoi(field(10, 11).c_str());
    const unsigned int first = flags.size() >= 2 ? std::strtoul(flags.substr(0, 2).c_str(), nullptr, 16) : 0;
    const unsigned int next = flags.size() >= 4 ? std::strtoul(flags.substr(2, 2).c_str(), nullptr, 16) : 0;
    if (status) {
        for (int i = 0; i < 7; ++i) status[i] = (first >> i) & 1;
        status[7] = next & 1;
        status[8] = (next >> 1) & 1;
    }
    return 0;
}
