// GvrE queries: status, the "UF", "UG" and "UE" listings of stored files and free memory. Listing
// lines and their names are bounded; the count a listing claims never reaches past the lines that
// arrived.
#include <cstdio>
#include <cstdlib>

#include "core/MallocBuffer.h"
#include "languages/GvrE/CommandMethordGvrE.h"

namespace {

constexpr const char* kCls = "CommandMethordGvrE";
// Longest stored line counting its LF: cmdParseMemoryReply keeps 298 characters and drops the rest
// of that line.
constexpr size_t kMaxLine = 299;

}  // namespace

int CommandMethordGvrE::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    const std::string reply = replyText("^ee\r\n");
    unsigned int code = 0;
    // Two hex digits at most are read, so "07" gives 0x07. An empty or non-hex reply converts
    // nothing, and the comparison with 1 fails.
    const bool read = std::sscanf(reply.c_str(), "%02x\r\n", &code) == 1;
    status->paperNearOut = 0;
    status->headTooHot = 0;
    status->receiveBufferFull = 0;
    // No code at all is no ready printer either.
    if (!read) {
        status->otherError = 1;
        return 0;
    }
    // One code picks one case, so a reply reports a single condition, except 0x07, which sets both
    // paper and ribbon. A code not listed becomes otherError.
    switch (code) {
    case 0x00: status->ready = 1; break;
    case 0x07:
        status->paperOut = 1;
        status->ribbonOut = 1;
        break;
    case 0x11: status->headOpened = 1; break;
    case 0x12: status->paused = 1; break;
    case 0x50: status->printerBusy = 1; break;
    case 0x81: status->cutterError = 1; break;
    default: status->otherError = 1;
    }
    return 0;
}

// Appends to names from a reply whose first line is a count and whose later lines each start with
// a name. It returns 0 even for an empty reply, so callers judge by names.
int CommandMethordGvrE::cmdParseMemoryReply(const char* query, std::vector<std::string>& names) {
    unsigned int length = 0;
    bool cut = false;
    bsdk::MallocBuffer reply(queryUntilTimeout(query, &length, &cut));
    noteCut(kCls, "cmdParseMemoryReply", cut);
    std::vector<std::string> lines;
    std::string line;
    for (unsigned int i = 0; i < length; ++i) {
        const char c = static_cast<char>(reply.get()[i]);
        // A line counts only once its LF arrives; bytes after the last LF are dropped as an
        // incomplete entry.
        if (c == '\n') {
            lines.push_back(line + "\n");
            line.clear();
        } else if (line.size() < kMaxLine - 1) {
            line += c;
        }
    }
    if (lines.empty()) return 0;
    const long claimed = std::strtol(lines[0].c_str(), nullptr, 10);
    const size_t arrived = lines.size() - 1;
    size_t count = claimed > 0 ? static_cast<size_t>(claimed) : 0;
    if (count > arrived) count = arrived;
    if (count > kMaxNames) {
        noteDropped(kCls, "cmdParseMemoryReply", static_cast<unsigned int>(count - kMaxNames));
        count = kMaxNames;
    }
    // "LOGO,1200" gives "LOGO". Without a comma, find returns npos and the whole line stays, CR LF
    // included, unless the kNameSlot limit cuts it.
    for (size_t k = 1; k <= count; ++k) names.push_back(lines[k].substr(0, lines[k].find(',')).substr(0, kNameSlot - 1));
    return 0;
}

int CommandMethordGvrE::listNames(const char* query, char* destination, unsigned int capacity, unsigned int* count,
                                  unsigned int* bytes) {
    std::vector<std::string> names;
    cmdParseMemoryReply(query, names);
    copyNames(names, destination, capacity, count, bytes);
    return 0;
}

int CommandMethordGvrE::cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                                             unsigned int* bytes) {
    return listNames("UF\r\n", destination, capacity, count, bytes);
}

int CommandMethordGvrE::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    return listNames("UG\r\n", destination, capacity, count, bytes);
}

int CommandMethordGvrE::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    return listNames("UE\r\n", destination, capacity, count, bytes);
}

// Sends nothing: the lengths are zeroed so the caller sees empty content, and the destination is
// left untouched.
int CommandMethordGvrE::cmdGetFormatFileContent(const char*, char*, unsigned int, unsigned int* length,
                                                unsigned int* bytes) {
    if (length) *length = 0;
    if (bytes) *bytes = 0;
    return 0;
}

int CommandMethordGvrE::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    const std::string reply = replyText("UM\r\n");
    int a = 0, flash = 0;
    float b = 0;
    char rest[300] = {};
    const int n = std::sscanf(reply.c_str(), "UM%d,%f,%d,%299s", &a, &b, &flash, rest);
    // The third number is counted in units of 1024 bytes: 256 gives 262144. Fewer than three
    // fields read gives 0.
    if (first) *first = n >= 3 ? static_cast<unsigned int>(flash) * 1024u : 0;
    if (second) *second = 0;
    return 0;
}
