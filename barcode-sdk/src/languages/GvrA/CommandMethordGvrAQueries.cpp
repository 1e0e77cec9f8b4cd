// GvrA settings, control, downloads and queries. Replies are read into bounded buffers and
// scanned into bounded fields: a reply of any length never writes past a slot.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "builder/CommandText.h"
#include "core/SdkLog.h"
#include "languages/GvrA/CommandMethordGvrA.h"
#include "platform/Clock.h"

using bsdk::commandText;

namespace {

constexpr const char* kCls = "CommandMethordGvrA";
constexpr size_t kMaxLine = 299;
constexpr size_t kNameLine = 21;  // shorter lines of a module section are file names
constexpr const char* kAvailable = "AVAILABLE BYTES IN MODULE: ";

struct FreeFile {
    void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

int CommandMethordGvrA::cmdSetPrintSpeed(int speed) {
    return send(commandText("P%c\r\n", static_cast<char>((2 * speed + 64) & 0xFF)));
}

int CommandMethordGvrA::cmdSetDensity(int density) {
    if (static_cast<unsigned int>(density) > 30) return 3;
    return send(commandText("H%02d\r\n", density));
}

int CommandMethordGvrA::cmdSetPaperMode(int mode) {
    return send(commandText("%cj2%02x%02x%c%c", 0x02, 0x40, mode == 2 ? 0x40 : 0x00, '\r', '\n'));
}

int CommandMethordGvrA::cmdSetSensorMode(int mode) {
    if (mode == 2) return send("\x02r\r\n");
    if (mode == 3) return send("\x02" "e\r\n");
    return 0;
}

int CommandMethordGvrA::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("\x02u0\r\n");
    if (direction == 2) return send("\x02u1\r\n");
    return 0;
}

int CommandMethordGvrA::cmdSetReferencePoint(int x, int y) { return send(commandText("C%04d\r\nR%04d\r\n", x, y)); }
int CommandMethordGvrA::cmdRestoreDefaults() { return send("\x02KrEEP\r\n"); }
int CommandMethordGvrA::cmdFormatFlash() { return send("\x02qB\r\n"); }

int CommandMethordGvrA::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    for (const char* record : {"xAG", "xBG", "xAL", "xBL", "xAF", "xBF"})
        send(commandText("\x02%s%s\r\n", record, name));
    return 0;
}

int CommandMethordGvrA::cmdFeedLabel() { return send("\x02" "F\r\n"); }
int CommandMethordGvrA::cmdCutPaper() { return send("\x02o\r\n"); }
int CommandMethordGvrA::cmdCalibrateMedia() { return send("\x02JC\r\n"); }

int CommandMethordGvrA::cmdRebootPrinter() {
    send("\x02H\r\n");
    platform::Clock::sleepMs(20);
    return send("\x01#\r\n");
}

int CommandMethordGvrA::cmdPrintSelfTest() { return send("\x02Z\r\n"); }
int CommandMethordGvrA::cmdPrintConfiguration() { return send("\x02Z\r\n"); }

namespace {
// The module letter of a stored name's drive: A for R, B for E. 0 or the split's error.
int moduleOf(const char* path, char* module, std::string& name) {
    std::string drive;
    if (int r = CommandMethordLanguage::storedName(path, drive, name)) return r;
    *module = drive == "R" ? 'A' : 'B';
    return 0;
}
}  // namespace

int CommandMethordGvrA::cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                                       int threshold) {
    if (!bmp || size == 0) return 3;
    char module = 0;
    std::string file;
    if (int r = moduleOf(name, &module, file)) return r;
    unsigned char* mono = nullptr;
    unsigned int monoSize = 0;
    if (int r = convertBmpForPrinter(bmp, size, &mono, &monoSize, mode, threshold)) return r;
    std::unique_ptr<unsigned char, FreeFile> owned(mono);
    send(commandText("\x01" "D\r\n\x02I%cB%s\r", module, file.c_str()));
    sendBytes(mono, monoSize);
    return send("\x02H\r\n");
}

int CommandMethordGvrA::cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || length == 0 || !isMonoPcx(bytes, length)) return 3;
    char module = 0;
    std::string file;
    if (int r = moduleOf(name, &module, file)) return r;
    send(commandText("\x01" "D\r\n\x02I%cP%s\r", module, file.c_str()));
    sendBytes(bytes, length);
    return send("\x02H\r\n");
}

int CommandMethordGvrA::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    std::unique_ptr<unsigned char, FreeFile> reply(queryText("\x01H\r\n", &length));
    const unsigned char b0 = reply.get()[0], b1 = reply.get()[1];
    if (b0 & 0x40) status->paperOut = 1;
    if (b0 & 0x20) status->ribbonOut = 1;
    if (b0 & 0x08) status->printerBusy = 1;
    if (b0 & 0x04) status->paused = 1;
    if (b1 & 0x20) status->headTooHot = 1;
    if (b1 & 0x08) status->headOpened = 1;
    if (b1 & 0x04) status->cutterError = 1;
    // Ready only on an answer that names no fault and no pause.
    const bool faultOrPause = (b0 & (0x40 | 0x20 | 0x04)) || (b1 & (0x20 | 0x08 | 0x04));
    if (length > 0 && !faultOrPause) status->ready = 1;
    return 0;
}

int CommandMethordGvrA::cmdGetPrinterName(char* buffer, unsigned int size) {
    if (!buffer || size == 0) return 3;
    std::string name = replyText("\x1dI\x99\r\n");
    name = name.substr(0, name.find('('));
    if (!name.empty()) name.pop_back();  // the blank before "("
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return 0;
}

int CommandMethordGvrA::cmdGetFirmwareVersion(char* buffer, unsigned int size) {
    return textQuery("\x02v\r\n", buffer, size);
}

int CommandMethordGvrA::cmdParseMemoryReply(const char* query, MemoryListing& listing) {
    unsigned int length = 0;
    bool cut = false;
    std::unique_ptr<unsigned char, FreeFile> reply(queryText(query, &length, &cut));
    noteCut(kCls, "cmdParseMemoryReply", cut);
    enum { Outside, Ram, Flash } section = Outside;
    unsigned int dropped = 0;
    std::string line;
    for (unsigned int i = 0; i < length; ++i) {
        const char c = static_cast<char>(reply.get()[i]);
        if (line.size() < kMaxLine) line += c;
        if (c != '\n') continue;
        if (section == Outside) {
            if (line == "MODULE: RAM\r\n") section = Ram;
            if (line == "MODULE: FLASH\r\n") section = Flash;
        } else if (line.size() < kNameLine) {
            const std::string name = line.substr(0, line.find_first_of("\r\n"));
            if (!name.empty() && listing.names.size() < kMaxNames) listing.names.push_back(name);
            else if (!name.empty()) ++dropped;
        } else if (line.rfind(kAvailable, 0) == 0) {
            (section == Ram ? listing.ramFree : listing.flashFree) = std::atoi(line.c_str() + std::strlen(kAvailable));
            section = Outside;
        }
        line.clear();
    }
    noteDropped(kCls, "cmdParseMemoryReply", dropped);
    return 0;
}

int CommandMethordGvrA::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    MemoryListing listing;
    cmdParseMemoryReply("\x02WF\r\n", listing);
    copyNames(listing.names, destination, capacity, count, bytes);
    return 0;
}

int CommandMethordGvrA::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    MemoryListing listing;
    cmdParseMemoryReply("\x02WG\r\n", listing);
    copyNames(listing.names, destination, capacity, count, bytes);
    return 0;
}

int CommandMethordGvrA::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    MemoryListing listing;
    cmdParseMemoryReply("\x02WF\r\n", listing);
    if (first) *first = static_cast<unsigned int>(listing.flashFree);
    if (second) *second = static_cast<unsigned int>(listing.ramFree);
    return 0;
}

int CommandMethordGvrA::cmdGetFormatFileName(char*, unsigned int, unsigned int* count, unsigned int* bytes) {
    if (count) *count = 0;
    if (bytes) *bytes = 0;
    return 2;
}

int CommandMethordGvrA::cmdGetFormatFileContent(const char*, char*, unsigned int, unsigned int* length,
                                                unsigned int* bytes) {
    if (length) *length = 0;
    if (bytes) *bytes = 0;
    return 2;
}
