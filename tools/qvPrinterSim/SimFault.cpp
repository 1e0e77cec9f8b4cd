/*
 * Turns the text form of a fault into a SimFault, or into nothing when a part of it is malformed.
 * The parser splits the text at its colons and tries three grammars in turn: the printer-state
 * faults with numbers of their own, the words resend and tag-no-epc, then the common form with
 * command, times and argument. What the text leaves out keeps the defaults of SimFault, so
 * "silence" alone hits one request of any command.
 */
#include "tools/qvPrinterSim/SimFault.h"

#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace qvsim {
namespace {

// The words of the common form. They must differ from the names in parseStateFault, which is asked
// first.
const std::pair<const char*, SimFault::Kind> kKinds[] = {
    {"error", SimFault::Kind::Error}, {"nosupport", SimFault::Kind::NoSupport}, {"refuse", SimFault::Kind::Refuse},
    {"silence", SimFault::Kind::Silence}, {"late", SimFault::Kind::Late}, {"split", SimFault::Kind::Split},
    {"stale", SimFault::Kind::Stale}, {"answer", SimFault::Kind::Replace},
};

std::optional<unsigned long> number(const std::string& s, int base, unsigned long max) {
    if (s.empty()) return std::nullopt;
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(s, &used, base);
    } catch (...) {
        // stoul throws on text without digits and on a value too big for its type; both count as
        // malformed.
        return std::nullopt;
    }
    // stoul stops at the first foreign character and wraps a negative number round to a huge one,
    // so "12x" and "-1" are turned away here. In base 16 it takes a "0x" prefix, so "0x03" and
    // "03" are the same.
    if (used != s.size() || v > max || s[0] == '-') return std::nullopt;
    return v;
}

std::optional<Bytes> hexBytes(const std::string& s) {
    std::string digits;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) digits += c;
    // Spaces are gone by now: "55 AA" gives two bytes, while "55 A" has three digits and would
    // leave half a byte.
    if (digits.empty() || digits.size() % 2) return std::nullopt;
    Bytes out;
    for (size_t i = 0; i < digits.size(); i += 2) {
        auto b = number(digits.substr(i, 2), 16, 255);
        if (!b) return std::nullopt;
        out.push_back(static_cast<uint8_t>(*b));
    }
    return out;
}

// The printer-state faults: KIND[:N[:TIMES]] with decimal numbers.
std::optional<SimFault> parseStateFault(const std::vector<std::string>& parts) {
    struct Row {
        const char* name;
        SimFault::Kind kind;
        size_t numbers;       // required
        size_t optional;      // further numbers allowed
        unsigned long max;    // of the first number
    };
    static const Row kRows[] = {
        {"pagestatus", SimFault::Kind::PageStatus, 1, 1, 255},
        {"statuslength", SimFault::Kind::StatusLength, 1, 1, 255},
        {"notready", SimFault::Kind::NotReady, 1, 0, 1000000},
        {"counter-jump", SimFault::Kind::CounterJump, 1, 0, 255},
        {"counter-stuck", SimFault::Kind::CounterStuck, 0, 0, 0},
    };
    for (const Row& row : kRows) {
        if (parts[0] != row.name) continue;
        const size_t n = parts.size() - 1;
        if (n < row.numbers || n > row.numbers + row.optional) return std::nullopt;
        SimFault f;
        f.kind = row.kind;
        // The first number is a status, length or step, but for notready it is the count:
        // "notready:3" sets times to 3, "pagestatus:5:2" sets status 5 and times 2.
        if (n >= 1) {
            auto v = number(parts[1], 10, row.max);
            if (!v) return std::nullopt;
            if (row.kind == SimFault::Kind::NotReady)
                f.times = static_cast<int>(*v);
            else
                f.status = static_cast<uint8_t>(*v);
        }
        if (n >= 2) {
            auto t = number(parts[2], 10, 1000000);
            if (!t || *t == 0) return std::nullopt;
            f.times = static_cast<int>(*t);
        }
        return f;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SimFault> SimFault::parse(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string p; std::getline(in, p, ':');) parts.push_back(p);
    // A trailing colon adds no part, so "late:" reads as "late"; the empty command in "late::2" is
    // refused by number() further down.
    if (parts.empty() || parts.size() > 4) return std::nullopt;
    SimFault f;
    // An empty result means another kind of fault or bad numbers. Both go on: "pagestatus:300" is
    // over its maximum and ends as an unknown word below.
    if (auto state = parseStateFault(parts)) return state;
    if (parts[0] == "resend") {
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        auto r = number(parts[1], 10, 65535);
        if (!r) return std::nullopt;
        f.kind = Kind::Resend;
        f.row = static_cast<int>(*r);
        if (parts.size() == 3) {
            auto t = number(parts[2], 10, 1000000);
            if (!t || *t == 0) return std::nullopt;
            f.times = static_cast<int>(*t);
        }
        return f;
    }
    // An RFID tag under the head and no EPC written: the page size is answered with status 0x0D.
    if (parts[0] == "tag-no-epc") {
        if (parts.size() > 1) return std::nullopt;
        f.kind = Kind::Replace;
        f.command = 0x13;
        f.bytes = SimFrame::build(0x14, {0x0D});
        return f;
    }
    bool known = false;
    for (auto [name, kind] : kKinds)
        if (parts[0] == name) f.kind = kind, known = true;
    if (!known) return std::nullopt;
    if (parts.size() > 1 && parts[1] != "any") {
        auto c = number(parts[1], 16, 255);
        if (!c) return std::nullopt;
        f.command = static_cast<uint8_t>(*c);
    }
    if (parts.size() > 2) {
        auto t = number(parts[2], 10, 1000000);
        if (!t || *t == 0) return std::nullopt;
        f.times = static_cast<int>(*t);
    }
    // The argument is the fourth part, so the times must be written out before it:
    // "late:any:1:500" sets delayMs to 500. Refuse, like Silence, takes no argument, and a fourth
    // part makes its text malformed.
    if (parts.size() > 3) {
        if (f.kind == Kind::Error) {
            auto s = number(parts[3], 10, 255);
            if (!s) return std::nullopt;
            f.status = static_cast<uint8_t>(*s);
        } else if (f.kind == Kind::Late || f.kind == Kind::Split) {
            auto d = number(parts[3], 10, 600000);
            if (!d) return std::nullopt;
            f.delayMs = static_cast<uint32_t>(*d);
        } else if (f.kind == Kind::Stale || f.kind == Kind::Replace) {
            auto b = hexBytes(parts[3]);
            if (!b) return std::nullopt;
            f.bytes = *b;
        } else if (f.kind == Kind::NoSupport) {
            auto b = number(parts[3], 16, 255);
            if (!b) return std::nullopt;
            f.bytes = {static_cast<uint8_t>(*b)};
        } else {
            return std::nullopt;
        }
    }
    return f;
}

}  // namespace qvsim
