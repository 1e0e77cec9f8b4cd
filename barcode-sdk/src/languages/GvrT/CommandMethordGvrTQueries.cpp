// GvrT queries: status, the "~!F" listing of stored files and free memory. The status answer
// must have its frame (STX, four bytes, ETX) before a flag is read; listings are cut to 100 names
// of 259 characters.
#include <cstdio>

#include "core/MallocBuffer.h"
#include "core/StatusRecord.h"
#include "languages/GvrT/CommandMethordGvrT.h"

namespace {

constexpr const char* kCls = "CommandMethordGvrT";

// Shared by the image and font queries: both send this one listing command and differ only in the
// extensions they keep.
const CommandMethordLanguage::Listing kFiles = {
    .cls = kCls,
    .op = "listFiles",
    .query = "~!F\r\n",
    .marker = "\x1a",
    .split = &CommandMethordGvrT::fileNames,
};

}  // namespace

int CommandMethordGvrT::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    bsdk::MallocBuffer reply(queryText("\x1b!S\r\n", &length));
    const unsigned char* r = reply.get();
    // The length is tested first so that r[5] is never read from a short reply. Without the frame
    // the method returns 0 and leaves status as the caller passed it.
    if (length < 6 || r[0] != 0x02 || r[5] != 0x03) return 0;
    bsdk::clearStatusFlags(status);
    // Each of the four bytes is compared as a whole value, so it raises one flag at most, but
    // flags from different bytes can be set together.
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

// For "A.BMP\r\nB.TTF\r\n" the first CR at index 5 gives "A.BMP" and start becomes 6. The LF there
// is skipped, and the CR at 12 gives "B.TTF". Empty lines add no name.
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

int CommandMethordGvrT::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    // The array is passed without a count, so the closing nullptr must stay last.
    static const char* const kImages[] = {".BMP", ".PCX", ".GRF", ".PNG", nullptr};
    return listNamesContaining(kFiles, kImages, destination, capacity, count, bytes);
}

int CommandMethordGvrT::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    static const char* const kFonts[] = {".TTF", ".TTE", ".FNT", ".OTF", nullptr};
    return listNamesContaining(kFiles, kFonts, destination, capacity, count, bytes);
}

int CommandMethordGvrT::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    const std::string reply = replyText("~!A\r\n");
    int dram = 0, flash = 0;
    std::sscanf(reply.c_str(), "DRAM:%d\rFLASH:%d\r", &dram, &flash);
    // The reply names DRAM first, but first receives flash and second DRAM.
    // "DRAM:256\rFLASH:512\r" gives 524288 and 262144; a field that is not read stays 0.
    if (first) *first = static_cast<unsigned int>(flash) * 1024u;
    if (second) *second = static_cast<unsigned int>(dram) * 1024u;
    return 0;
}
