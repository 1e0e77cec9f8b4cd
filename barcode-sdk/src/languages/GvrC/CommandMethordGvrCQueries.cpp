// GvrC device commands, font and picture downloads, and queries. Listings are cut to whole
// 260-byte slots and 100 names; a reply of any shape never writes past them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "builder/CommandText.h"
#include "core/SdkLog.h"
#include "languages/GvrC/CommandMethordGvrC.h"

using bsdk::commandText;

namespace {

constexpr const char* kCls = "CommandMethordGvrC";
constexpr unsigned int kMaxCarriageReturns = 10000;

struct FreeReply {
    void operator()(unsigned char* p) const { std::free(p); }
};

bool anyOf(const std::string& name, const char* const* extensions) {
    for (; *extensions; ++extensions)
        if (name.find(*extensions) != std::string::npos) return true;
    return false;
}

}  // namespace

int CommandMethordGvrC::cmdFeedLabel() { return send("\x0c"); }
int CommandMethordGvrC::cmdCalibrateMedia() { return send("! U1 MEDIA-CALIBRATE\r\n"); }
int CommandMethordGvrC::cmdRebootPrinter() { return send("! U1 do \"device.reset\" \"\"\r\n"); }
int CommandMethordGvrC::cmdPrintSelfTest() { return send("! U1 PRN-CONFIG-LIST\r\n"); }
int CommandMethordGvrC::cmdPrintConfiguration() { return send("! U1 PRN-CONFIG-LIST\r\n"); }
int CommandMethordGvrC::cmdRestoreDefaults() { return send("RECOVER-FACTORY\r\n"); }

int CommandMethordGvrC::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    return send(commandText("! U1 DEL %s\r\n", name));
}

int CommandMethordGvrC::cmdFormatFlash() { return send("! U1 DEL *.*\r\n"); }

int CommandMethordGvrC::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    return send(commandText("! U1\r\nSET-DATE %d-%d-%d\r\n! U1\r\nSET-TIME %d:%d:%d\r\n", month, day, year, hour, minute,
                            second));
}

int CommandMethordGvrC::cmdSetPrintSpeed(int speed) {
    return send(commandText("! U1 SPEED %d\r\n", speed == 0 ? 0 : speed - 1));
}

int CommandMethordGvrC::cmdSetDensity(int density) {
    if (static_cast<unsigned int>(density) > 30) return 3;
    return send(commandText("! U1 TONE %d\r\n", density == 0 ? -99 : density * 10 - 100));
}

int CommandMethordGvrC::cmdSetPaperMode(int mode) {
    if (mode == 1) return send("! U1 MN W 0\r\n");
    if (mode == 2) return send("! U1 MN N 0\r\n");
    return 3;
}

int CommandMethordGvrC::cmdSetSensorMode(int mode) {
    if (mode == 2) return send("! U1 setvar \"media.sense_mode\" \"bar\"\r\n");
    if (mode == 3) return send("! U1 setvar \"media.sense_mode\" \"gap\"\r\n");
    return 2;
}

int CommandMethordGvrC::cmdSetTearOffset(int offset) { return send(commandText("! U1 POST-TENSION %d\r\n", offset)); }

int CommandMethordGvrC::cmdSetPrintPara(int mode, int) {
    static constexpr char kModes[] = "TPRC";
    if (mode < 1 || mode > 4) return 0;
    return send(commandText("! U1 PRINT-MODE %c N\r\n", kModes[mode - 1]));
}

int CommandMethordGvrC::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("! U1 PRINT-ORIENT N\r\n");
    if (direction == 2) return send("! U1 PRINT-ORIENT I\r\n");
    return 0;
}

unsigned int CommandMethordGvrC::checkValue(const unsigned char* bytes, unsigned int length) {
    unsigned int sum = 0;
    for (unsigned int i = 0; i < length; ++i) sum = (sum + bytes[i]) & 0xFFFF;
    return (0x10000 - sum) & 0xFFFF;
}

int CommandMethordGvrC::download(const unsigned char* bytes, unsigned int length, const char* name,
                                 const char* extension) {
    if (!bytes || length == 0 || !isValidFileName(name)) return 3;
    send(commandText("! CISDF\r\n%s%s\r\n%08X\r\n%04X\r\n", name, extension, length, checkValue(bytes, length)));
    return sendBytes(bytes, length);
}

int CommandMethordGvrC::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || !isMonoPcx(bytes, length)) return 3;
    return download(bytes, length, name, ".PCX");
}

int CommandMethordGvrC::cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) {
    return download(bytes, length, name, ".TTF");
}

int CommandMethordGvrC::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    const uint32_t size = status->size;
    std::memset(status, 0, sizeof *status);
    status->size = size;
    const HostStatusReply r = queryHostStatus("! U1 HOST-STATUS\r\n", kCls);
    applyHostStatus(r, static_cast<uint32_t>(r.l1[11]), status);
    return 0;
}

std::vector<std::string> CommandMethordGvrC::directoryNames(const unsigned char* reply, unsigned int length) {
    std::vector<unsigned int> crs;
    for (unsigned int i = 1; i < length && crs.size() < kMaxCarriageReturns; ++i)
        if (reply[i] == '\r') crs.push_back(i);
    std::vector<std::string> names;
    if (crs.size() <= 2) return names;
    unsigned int dropped = 0;
    // Lines after the heading, up to the one before the last CR (the free-space line).
    for (size_t k = 1; k + 1 < crs.size(); ++k) {
        unsigned int at = crs[k - 1] + 1;
        while (at < crs[k] && (reply[at] == '\n' || reply[at] == ' ')) ++at;
        unsigned int end = at;
        while (end < crs[k] && reply[end] != ' ') ++end;
        if (names.size() >= kMaxNames) {
            ++dropped;
            continue;
        }
        names.emplace_back(reinterpret_cast<const char*>(reply + at), end - at);  // cut to its slot when copied
    }
    noteDropped(kCls, "directoryNames", dropped);
    return names;
}

int CommandMethordGvrC::listDirectory(const char* const* extensions, char* destination, unsigned int capacity,
                                      unsigned int* count, unsigned int* bytes) {
    unsigned int length = 0;
    bool cut = false;
    std::unique_ptr<unsigned char, FreeReply> reply(queryUntilMarker("! U1 DIR\r\n", &length, " Free\r\n", &cut));
    noteCut(kCls, "listDirectory", cut);
    std::vector<std::string> kept;
    for (const auto& name : directoryNames(reply.get(), length))
        if (anyOf(name, extensions)) kept.push_back(name);
    copyNames(kept, destination, capacity, count, bytes);
    return 0;
}

int CommandMethordGvrC::cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                                             unsigned int* bytes) {
    static const char* const kFormats[] = {".FMT", nullptr};
    return listDirectory(kFormats, destination, capacity, count, bytes);
}

int CommandMethordGvrC::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    static const char* const kImages[] = {".BMP", ".PCX", ".GRF", ".PNG", nullptr};
    return listDirectory(kImages, destination, capacity, count, bytes);
}

int CommandMethordGvrC::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    static const char* const kFonts[] = {".TTF", ".TTE", ".FNT", ".CSF", ".CPF", ".OTF", nullptr};
    return listDirectory(kFonts, destination, capacity, count, bytes);
}

int CommandMethordGvrC::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    // The number after the first double quote of a getvar reply; false without one.
    auto variable = [this](const char* name, unsigned int* out) {
        const std::string reply = replyText(commandText("! U1 getvar \"%s\"\r\n", name).c_str());
        const size_t quote = reply.find('"');
        if (quote == std::string::npos) return false;
        const unsigned long v = std::strtoul(reply.c_str() + quote + 1, nullptr, 10);
        if (out) *out = static_cast<unsigned int>(v);
        return true;
    };
    if (!variable("memory.flash_free", first)) return 1;
    if (!variable("memory.ram_free", second)) return 1;
    return 0;
}
