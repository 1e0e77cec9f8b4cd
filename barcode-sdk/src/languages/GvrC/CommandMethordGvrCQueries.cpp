// GvrC queries: host status, the "! U1 DIR" listings of stored files and free memory. Listings are
// cut to whole 260-byte slots and 100 names; a reply of any shape never writes past them.
#include <cstdlib>
#include <cstring>

#include "builder/CommandText.h"
#include "core/StatusRecord.h"
#include "languages/GvrC/CommandMethordGvrC.h"

using bsdk::commandText;

namespace {

constexpr const char* kCls = "CommandMethordGvrC";
constexpr unsigned int kMaxCarriageReturns = 10000;

const CommandMethordLanguage::Listing kDirectory = {
    .cls = kCls,
    .op = "listDirectory",
    .query = "! U1 DIR\r\n",
    .marker = " Free\r\n",
    .split = &CommandMethordGvrC::directoryNames,
};

}  // namespace

int CommandMethordGvrC::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    bsdk::clearStatusFlags(status);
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

int CommandMethordGvrC::cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                                             unsigned int* bytes) {
    static const char* const kFormats[] = {".FMT", nullptr};
    return listNamesContaining(kDirectory, kFormats, destination, capacity, count, bytes);
}

int CommandMethordGvrC::cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                            unsigned int* bytes) {
    static const char* const kImages[] = {".BMP", ".PCX", ".GRF", ".PNG", nullptr};
    return listNamesContaining(kDirectory, kImages, destination, capacity, count, bytes);
}

int CommandMethordGvrC::cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                           unsigned int* bytes) {
    static const char* const kFonts[] = {".TTF", ".TTE", ".FNT", ".CSF", ".CPF", ".OTF", nullptr};
    return listNamesContaining(kDirectory, kFonts, destination, capacity, count, bytes);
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
