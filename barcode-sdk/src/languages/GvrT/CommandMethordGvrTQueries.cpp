// GvrT settings, control, the PCX download and queries. The status answer must have its frame
// (STX, four bytes, ETX) before a flag is read; listings are cut to 100 names of 259 characters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "builder/CommandText.h"
#include "builder/DensityLevel.h"
#include "core/SdkLog.h"
#include "languages/GvrT/CommandMethordGvrT.h"

using bsdk::commandText;

namespace {

constexpr const char* kCls = "CommandMethordGvrT";

struct FreeReply {
    void operator()(unsigned char* p) const { std::free(p); }
};

bool anyOf(const std::string& name, const char* const* extensions) {
    for (; *extensions; ++extensions)
        if (name.find(*extensions) != std::string::npos) return true;
    return false;
}

}  // namespace

int CommandMethordGvrT::cmdSetPrintSpeed(int speed) { return send(commandText("SPEED %d\r\n", speed)); }

// Densities above the level table (30) print at its top level, 15.
int CommandMethordGvrT::cmdSetDensity(int density) {
    return send(commandText("DENSITY %d\r\n", bsdk::densityLevel(density)));
}

int CommandMethordGvrT::cmdSetPaperMode(int mode) {
    if (mode == 1) return send("GAP 2 mm,0\r\n");
    if (mode == 2) return send("GAP 0,0\r\n");
    if (mode == 3) return send("BLINE 2 mm,0\r\n");
    return 0;
}

int CommandMethordGvrT::cmdSetPrintPara(int mode, int ribbon) {
    static const char* const kModes[] = {"SET TEAR ON\r\n", "SET PEEL ON\r\n", "SET TEAR OFF\r\n",
                                         "SET CUTTER BATCH\r\n"};
    if (mode >= 1 && mode <= 4) send(kModes[mode - 1]);
    if (ribbon == 1) send("SET RIBBON OFF\r\n");
    if (ribbon == 2) send("SET RIBBON ON\r\n");
    return 0;
}

int CommandMethordGvrT::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("DIRECTION 0\r\n");
    if (direction == 2) return send("DIRECTION 1\r\n");
    return 0;
}

int CommandMethordGvrT::cmdSetTearOffset(int offset) { return send(commandText("OFFSET %d dot\r\n", offset)); }
int CommandMethordGvrT::cmdSetReferencePoint(int x, int y) { return send(commandText("REFERENCE %d,%d\r\n", x, y)); }

int CommandMethordGvrT::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    return send(commandText("@YEAR = \"%d\"\r\n@MONTH = \"%d\"\r\n@DATE = \"%d\"\r\n@HOUR = \"%d\"\r\n"
                            "@MINUTE = \"%d\"\r\n@SECOND = \"%d\"\r\n",
                            year, month, day, hour, minute, second));
}

int CommandMethordGvrT::cmdRestoreDefaults() { return send("INITIALPRINTER\r\n"); }

int CommandMethordGvrT::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    return send(std::strstr(name, "F,") ? commandText("KILL %s\r\n", name) : commandText("KILL \"%s\"\r\n", name));
}

int CommandMethordGvrT::cmdFormatFlash() { return send("KILL \"*\"\r\nKILL F,\"*\"\r\n"); }
int CommandMethordGvrT::cmdFeedLabel() { return send("\x1b!F\r\n"); }
int CommandMethordGvrT::cmdCutPaper() { return send("CUT\r\n"); }
int CommandMethordGvrT::cmdCalibrateMedia() { return send("AUTODETECT\r\n"); }
int CommandMethordGvrT::cmdRebootPrinter() { return send("\x1b!C\r\n"); }
int CommandMethordGvrT::cmdPrintSelfTest() { return send("SELFTEST\r\n"); }
int CommandMethordGvrT::cmdPrintConfiguration() { return send("SELFTEST\r\n"); }

int CommandMethordGvrT::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || length == 0 || !isMonoPcx(bytes, length)) return 3;
    std::string drive, file;
    if (int r = storedName(name, drive, file)) return r;
    send(commandText("~DY%s:%s,B,X,%u,,", drive.c_str(), file.c_str(), length));
    return sendBytes(bytes, length);
}

int CommandMethordGvrT::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    std::unique_ptr<unsigned char, FreeReply> reply(queryText("\x1b!S\r\n", &length));
    const unsigned char* r = reply.get();
    if (length < 6 || r[0] != 0x02 || r[5] != 0x03) return 0;
    const uint32_t size = status->size;
    std::memset(status, 0, sizeof *status);
    status->size = size;
    if (r[1] == '@') status->ready = 1;
    if (r[1] == 'P') status->printerBusy = 1;
    if (r[1] == 0x60) status->paused = 1;
    if (r[2] == 'H') status->receiveBufferFull = 1;
    if (r[3] == 'A') status->headTooHot = 1;
    if (r[3] == 'H') status->cutterError = 1;
    if (r[4] == 'A') status->paperOut = 1;
    if (r[4] == 'H') status->ribbonOut = 1;
    if (r[4] == 0x60) status->headOpened = 1;
    return 0;
}

std::vector<std::string> CommandMethordGvrT::fileNames(const unsigned char* reply, unsigned int length) {
    std::vector<std::string> names;
    unsigned int dropped = 0;
    unsigned int start = 0;
    for (unsigned int i = 0; i < length; ++i) {
        if (reply[i] != '\r') continue;
        unsigned int at = start;
        if (at < i && reply[at] == '\n') ++at;  // the LF of the line before
        if (i > at) {
            if (names.size() < kMaxNames)
                names.emplace_back(reinterpret_cast<const char*>(reply + at), i - at);  // cut to its slot when copied
            else
                ++dropped;
        }
        start = i + 1;
    }
    noteDropped(kCls, "fileNames", dropped);
    return names;
}

int CommandMethordGvrT::listFiles(const char* const* extensions, char* destination, unsigned int capacity,
                                  unsigned int* count, unsigned int* bytes) {
    unsigned int length = 0;
    bool cut = false;
    std::unique_ptr<unsigned char, FreeReply> reply(queryUntilMarker("~!F\r\n", &length, "\x1a", &cut));
    noteCut(kCls, "listFiles", cut);
    std::vector<std::string> kept;
    for (const auto& name : fileNames(reply.get(), length))
        if (anyOf(name, extensions)) kept.push_back(name);
    copyNames(kept, destination, capacity, count, bytes);
    return 0;
}

int CommandMethordGvrT::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    static const char* const kImages[] = {".BMP", ".PCX", ".GRF", ".PNG", nullptr};
    return listFiles(kImages, destination, capacity, count, bytes);
}

int CommandMethordGvrT::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    static const char* const kFonts[] = {".TTF", ".TTE", ".FNT", ".OTF", nullptr};
    return listFiles(kFonts, destination, capacity, count, bytes);
}

int CommandMethordGvrT::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    const std::string reply = replyText("~!A\r\n");
    int dram = 0, flash = 0;
    std::sscanf(reply.c_str(), "DRAM:%d\rFLASH:%d\r", &dram, &flash);
    if (first) *first = static_cast<unsigned int>(flash) * 1024u;
    if (second) *second = static_cast<unsigned int>(dram) * 1024u;
    return 0;
}
