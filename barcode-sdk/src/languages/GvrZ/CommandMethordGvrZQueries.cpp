// GvrZ queries: host status, the extended status, file listings, stored format content, free
// memory and the label counters. Every reply is read into a bounded buffer and scanned into bounded
// fields; a reply the printer garbles reads as clear flags or code 17, never past a field.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/CommandText.h"
#include "core/SdkLog.h"
#include "core/StatusRecord.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"
#include "platform/Clock.h"
#include "valdric/Connection.h"
#include "valdric/Printer.h"
#include "core/MallocBuffer.h"

using bsdk::commandText;
using platform::Clock;

namespace {

constexpr const char* kCls = "CommandMethordGvrZ";
constexpr unsigned int kNameSlot = CommandMethordLanguage::kNameSlot;
constexpr unsigned int kMaxNames = CommandMethordLanguage::kMaxNames;
constexpr size_t kMaxLine = 999;
using FileListing = CommandMethordGvrZ::FileListing;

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

}  // namespace

int CommandMethordGvrZ::cmdGetPrinterStatus(tagPrinterStatus* status) {
    if (!status) return 3;
    const HostStatusReply r = queryHostStatus("~HS", kCls);
    applyHostStatus(r, (r.l1[11] == 1 || r.l1[10] == 1) ? 1 : 0, status);
    return 0;
}

int CommandMethordGvrZ::cmdGetPrinterStatusEX(tagPrinterStatus* status) {
    if (!status) return 3;
    unsigned int length = 0;
    // The answer is its first byte: a report behind it is not part of it.
    bsdk::MallocBuffer reply(queryText("~HQES", &length, nullptr, &statusByteAnswerEnd));
    if (length == 0) reply.reset(queryText("~HQES", &length, nullptr, &statusByteAnswerEnd));
    // Silence twice is no status: it must not read as a ready printer.
    if (length == 0) bsdk::failCode(kCls, "cmdGetPrinterStatusEX", 17);
    bsdk::clearStatusFlags(status);
    const unsigned char b = reply.get()[0];
    if (b == 0) status->ready = 1;
    if (b & 0x01) status->headTooHot = 1;
    if (b & 0x02) status->headOpened = 1;
    if (b & 0x04) status->otherError = 1;
    if (b & 0x08) status->paperNearOut = 1;
    if (b & 0xF0) status->otherError = 1;
    return 0;
}

CommandMethordGvrZ::FileListing CommandMethordGvrZ::readFileListing(const char* pattern) {
    unsigned int length = 0;
    bool cut = false;
    bsdk::MallocBuffer reply(queryUntilMarker(commandText("^XA^HW%s^XZ\r\n", pattern).c_str(), &length, "\x03", &cut));
    noteCut(kCls, "readFileListing", cut);
    return parseListing(reply.get(), length);
}

int CommandMethordGvrZ::listNames(const char* pattern, bool (*keep)(const std::string&), char* destination,
                                  unsigned int capacity, unsigned int* count, unsigned int* bytes) {
    const FileListing listing = readFileListing(pattern);
    noteDropped(kCls, "readFileListing", listing.dropped);
    std::vector<std::string> kept;
    for (const auto& name : listing.names)
        if (keep(name)) kept.push_back(name);
    copyNames(kept, destination, capacity, count, bytes);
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
    bsdk::MallocBuffer reply(queryUntilMarker(commandText("^XA^HF%s^XZ\r\n", name).c_str(), &received, "^XZ"));
    if (destination) std::memcpy(destination, reply.get(), std::min(received, capacity));
    if (length) *length = received;
    if (bytes) *bytes = received;
    return 0;
}

int CommandMethordGvrZ::cmdGetRemainingMemory(unsigned int* first, unsigned int* second) {
    const FileListing listing = readFileListing("*:A.FNT");
    if (first) *first = static_cast<unsigned int>(listing.second);
    if (second) *second = static_cast<unsigned int>(listing.first);
    return 0;
}

namespace {
// The number after the first "=" of a reply holding "PrintPcsNum=", or nothing.
bool pcsNumber(const char* reply, int* value) {
    if (!std::strstr(reply, "PrintPcsNum=")) return false;
    *value = std::atoi(std::strchr(reply, '=') + 1);
    return true;
}

// The counter's answer ends at the number after "PrintPcsNum=", with the CR LF right after it where
// one follows: one sent without a line end ends at its digits, so the reports behind it are not
// its, whatever follows them (a printer's XON). A reply without the counter: as a setting value.
unsigned int counterAnswerEnd(const unsigned char* reply, unsigned int length) {
    static const char kKey[] = "PrintPcsNum=";
    const unsigned char* key = std::search(reply, reply + length, kKey, kKey + sizeof kKey - 1);
    if (key == reply + length) return CommandMethord::settingAnswerEnd(reply, length);
    unsigned int end = static_cast<unsigned int>(key - reply) + sizeof kKey - 1;
    while (end < length && reply[end] == ' ') ++end;
    if (end < length && (reply[end] == '-' || reply[end] == '+')) ++end;
    while (end < length && std::isdigit(reply[end])) ++end;
    if (end < length && reply[end] == '\r') ++end;
    if (end < length && reply[end] == '\n') ++end;
    return end;
}
}  // namespace

long CommandMethordGvrZ::countReportAt(const unsigned char* bytes, size_t length) {
    if (length == 0 || bytes[0] != 0x02) return UnaskedReports::kNone;
    auto number = [](unsigned char c) { return std::isdigit(c) || c == ' '; };
    auto hex = [](unsigned char c) { return std::isxdigit(c) || c == ' '; };
    auto gap = [](unsigned char c) { return c != 0x02 && c != 0x03 && c != '\r' && c != '\n'; };
    for (size_t i = 1; i < 18; ++i) {
        if (i == length) return UnaskedReports::kPartial;
        const unsigned char c = bytes[i];
        const bool fits = i <= 8 ? number(c) : (i == 9 || i == 12) ? gap(c) : i <= 11 ? number(c) : hex(c);
        if (!fits) return UnaskedReports::kNone;
    }
    size_t end = 18;
    while (end < length && bytes[end] == ' ') ++end;
    if (end < length && bytes[end] == 0x03) ++end;
    if (end < length && bytes[end] == '\r') ++end;
    if (end < length && bytes[end] == '\n') ++end;
    return static_cast<long>(end);
}

unsigned int CommandMethordGvrZ::readSent(std::vector<unsigned char>& bytes) {
    bytes.assign(Connection::kReplyBufferSize, 0);
    unsigned int length = 0;
    readReply(bytes.data(), Connection::kGatherLimit, &length);
    return length;
}

int CommandMethordGvrZ::cmdGetPrintPcsNum(int flag) {
    std::vector<unsigned char> reply;
    int value = 0;
    // One read: the counter's line, with the reports around it set aside for readCount.
    auto counterRead = [&] {
        const unsigned int length = setAsideAroundAnswer(reply.data(), readSent(reply), &counterAnswerEnd);
        return length > 0 && pcsNumber(reinterpret_cast<const char*>(reply.data()), &value);
    };
    if ((flag & 0xFF) == 0) {
        askPrinter("~wn25@printpcs,r");
        Clock::sleepMs(150);
        if (counterRead()) return value;
        Clock::sleepMs(200);
    }
    return counterRead() ? value : 0;
}

int CommandMethordGvrZ::cmdReadCount(int* count, int* second, char* status) {
    // Reports kept of an earlier connection, or of another printer, are not this printer's.
    const uint64_t link = getPrinter()->getConnection()->link();
    std::string report;
    if (std::optional<std::string> kept = m_countReports.take(link)) {
        report = std::move(*kept);  // it came before this call
    } else {
        std::vector<unsigned char> bytes;
        unsigned int length = 0;
        // The report comes unasked once counting runs; wait for it no longer than the read time-out.
        const uint64_t deadline = Clock::tickMs() + getPrinter()->getConnection()->getReadTimeout();
        do {
            length = readSent(bytes);
        } while (length == 0 && Clock::tickMs() < deadline);
        // Several reports in one read: the first is this call's, the others wait for the next.
        length = m_countReports.setAside(bytes.data(), length, link);
        if (std::optional<std::string> first = m_countReports.take(link))
            report = std::move(*first);
        else
            report.assign(reinterpret_cast<const char*>(bytes.data()), length);
    }
    const size_t stx = report.find('\x02');
    if (stx == std::string::npos) return -1;
    report.erase(0, stx);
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
