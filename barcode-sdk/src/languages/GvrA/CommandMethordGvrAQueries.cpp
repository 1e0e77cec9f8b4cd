// GvrA queries: status, printer name, firmware version, the module listings of stored files and
// free memory. Replies are read into bounded buffers and scanned into bounded fields: a reply of
// any length never writes past a slot.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/MallocBuffer.h"
#include "languages/GvrA/CommandMethordGvrA.h"

namespace {

constexpr const char* kCls = "CommandMethordGvrA";
// Further characters of a longer line are dropped, but the line still ends at its line feed.
constexpr size_t kMaxLine = 299;
// The count includes CR LF, so a name has at most 18 characters. The kAvailable text alone is 27
// long and cannot be taken for a name.
constexpr size_t kNameLine = 21;  // shorter lines of a module section are file names
constexpr const char* kAvailable = "AVAILABLE BYTES IN MODULE: ";

}  // namespace

// Flags are set here but not cleared, so the caller must pass a record whose flags are already
// zero.
int CommandMethordGvrA::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    bsdk::MallocBuffer reply(queryText("\x01H\r\n", &length));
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
    // An empty reply leaves ready unset. Busy does not prevent it: a first byte of 0x08 with a
    // second of 0 sets both printerBusy and ready.
    if (length > 0 && !faultOrPause) status->ready = 1;
    return 0;
}

int CommandMethordGvrA::cmdGetPrinterName(char* buffer, unsigned int size) {
    if (!buffer || size == 0) return 3;
    std::string name = replyText("\x1dI\x99\r\n");
    // "ABC-1 (x)" is cut to "ABC-1 " here, and the next line drops the blank.
    name = name.substr(0, name.find('('));
    if (!name.empty()) name.pop_back();  // the blank before "("
    // One byte is held back for the terminator; a longer name is truncated.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return 0;
}

int CommandMethordGvrA::cmdGetFirmwareVersion(char* buffer, unsigned int size) {
    return textQuery("\x02v\r\n", buffer, size);
}

// Walks the reply line by line with a small state machine. A module header opens a section, short
// lines inside it are names, and the line of available bytes closes it. Lines outside a section
// are ignored, as is a last line without a line feed.
int CommandMethordGvrA::cmdParseMemoryReply(const char* query, MemoryListing& listing) {
    unsigned int length = 0;
    bool cut = false;
    bsdk::MallocBuffer reply(queryText(query, &length, &cut));
    noteCut(kCls, "cmdParseMemoryReply", cut);
    enum { Outside, Ram, Flash } section = Outside;
    unsigned int dropped = 0;
    std::string line;
    for (unsigned int i = 0; i < length; ++i) {
        const char c = static_cast<char>(reply.get()[i]);
        if (line.size() < kMaxLine) line += c;
        // Tests the character rather than the stored line, which may already be full and lack its
        // line feed.
        if (c != '\n') continue;
        if (section == Outside) {
            // The stored line still has its CR LF, so a header must match in full.
            if (line == "MODULE: RAM\r\n") section = Ram;
            if (line == "MODULE: FLASH\r\n") section = Flash;
        } else if (line.size() < kNameLine) {
            const std::string name = line.substr(0, line.find_first_of("\r\n"));
            // Blank lines are skipped without being counted; names beyond kMaxNames are counted
            // for noteDropped.
            if (!name.empty() && listing.names.size() < kMaxNames) listing.names.push_back(name);
            else if (!name.empty()) ++dropped;
        } else if (line.rfind(kAvailable, 0) == 0) {
            (section == Ram ? listing.ramFree : listing.flashFree) = std::atoi(line.c_str() + std::strlen(kAvailable));
            // Names are not collected again until the next module header.
            section = Outside;
        }
        line.clear();
    }
    noteDropped(kCls, "cmdParseMemoryReply", dropped);
    return 0;
}

// RAM and flash names come back in one list, in the order of the reply.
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

// Uses the font listing for its free byte counts: first receives flash, second RAM, and either
// pointer may be null.
int CommandMethordGvrA::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    MemoryListing listing;
    cmdParseMemoryReply("\x02WF\r\n", listing);
    if (first) *first = static_cast<unsigned int>(listing.flashFree);
    if (second) *second = static_cast<unsigned int>(listing.ramFree);
    return 0;
}

// Answers 2 with zero counts, sends nothing and leaves the destination unwritten.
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
