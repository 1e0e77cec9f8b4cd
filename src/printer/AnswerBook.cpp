#include "src/printer/AnswerBook.h"

#include "src/printer/ReplyJudge.h"

namespace {

// The codes a row takes first: its named codes, and for an open row its echo and usual codes.
std::bitset<256> firstCodes(const AnswerBook::Row& r) {
    std::bitset<256> codes;
    for (int i = 0; i < r.accepts.count(); ++i) codes.set(r.accepts.code(i));
    if (r.accepts.isOpen()) {
        codes.set(r.command);
        for (int i = 0; i < r.accepts.usualSteps(); ++i)
            codes.set(static_cast<uint8_t>(r.command + r.accepts.usualStep(i)));
    }
    return codes;
}

}  // namespace

AnswerBook::AnswerBook(std::initializer_list<Rows> groups, std::initializer_list<uint8_t> reports) {
    for (const Rows& g : groups) {
        for (const Row& r : g) {
            // A later row of the same command and form replaces the earlier one.
            bool replaced = false;
            for (Row& have : m_rows) {
                if (have.command == r.command && have.form == r.form) {
                    have = r;
                    replaced = true;
                }
            }
            if (!replaced) m_rows.push_back(r);
        }
    }
    for (const Row& r : m_rows) {
        // Every command's own code: a printer that echoes it, or a late echo, names that command.
        m_spoken.set(r.command);
        m_spoken |= firstCodes(r);
    }
    for (uint8_t c : reports) m_spoken.set(c);
}

const AnswerBook::Row* AnswerBook::find(uint8_t command, int form) const {
    const Row* any = nullptr;
    for (const Row& r : m_rows) {
        if (r.command != command) continue;
        if (r.form == form) return &r;
        if (r.form < 0) any = &r;
    }
    return any;
}

const AnswerBook::Row* AnswerBook::find(const std::vector<uint8_t>& frame) const {
    // The connect frame carries a wake byte in front of its head.
    const size_t head = ReplyJudge::findMarker(frame.data(), frame.size(), 0, 0x55);
    if (head + 2 >= frame.size()) return nullptr;
    const int form = head + 4 < frame.size() ? frame[head + 4] : -1;
    return find(frame[head + 2], form);
}

AnswerRule AnswerBook::rule(const Row& row) const {
    const std::bitset<256> first = firstCodes(row);
    AnswerRule r = row.accepts.isOpen() ? AnswerRule::open(first, m_spoken & ~first) : AnswerRule::named(first);
    if (row.longAnswers) r.allowLongAnswers();
    r.needData(row.reads);
    return r;
}

// --- the shared rows ---

const AnswerBook::Rows& AnswerRows::handshake() {
    static const AnswerBook::Rows rows = [] {
        AnswerBook::Rows r = {
            // Connect: the status (or the protocol generation) in 0xC2's first data byte.
            {.command = 0xC1, .form = -1, .accepts = Accepts::named(0xC2), .reads = 1},
            // Status: where a model carries its report's bytes is the class's own (status()).
            {.command = 0xDC, .form = 1, .accepts = Accepts::named(0xDD)},
            {.command = 0xDC, .form = 2, .accepts = Accepts::named(0xDD)},
            // Connection information: the RFID flag in data byte 8.
            {.command = 0xDC, .form = 3, .accepts = Accepts::named(0xDE), .reads = 9},
        };
        // Basic information: the answer to type t is 0x40 + t, its value at the start of its
        // data: one byte (density, speed, label type, language, power-off time, power, print
        // mode), the two of a version (firmware 9, hardware 12), the serial number's four (a
        // fifth where the class and firmware have one, which its reader looks for), the MAC
        // address's six. The device type's reader looks at the length first; types 4 and 5 are
        // read by none.
        constexpr uint8_t kReads[15] = {0, 1, 1, 1, 0, 0, 1, 1, 0, 2, 1, 4, 2, 6, 1};
        for (int type = 1; type <= 14; ++type)
            r.push_back({.command = 0x40, .form = type, .accepts = Accepts::named(static_cast<uint8_t>(0x40 + type)),
                         .reads = kReads[type]});
        return r;
    }();
    return rows;
}

AnswerBook::Rows AnswerRows::status(uint8_t reads) {
    return {{.command = 0xDC, .form = 1, .accepts = Accepts::named(0xDD), .reads = reads},
            {.command = 0xDC, .form = 2, .accepts = Accepts::named(0xDD), .reads = reads}};
}

const AnswerBook::Rows& AnswerRows::rowWords() {
    // The printer's word at a 200-row mark and its answer to the pause question are 0xD3.
    // The word carries a row number (data bytes 0 and 1) and the printer's decision (data byte 2).
    static const AnswerBook::Rows rows = {
        {.command = 0x84, .form = -1, .accepts = Accepts::named(0xD3), .reads = 3},
        {.command = 0x85, .form = -1, .accepts = Accepts::named(0xD3), .reads = 3},
        {.command = 0x86, .form = -1, .accepts = Accepts::named(0xD3), .reads = 3},
    };
    return rows;
}

const AnswerBook::Rows& AnswerRows::consumables() {
    static const AnswerBook::Rows rows = {
        // Any answer is a record; 0x63 ends the records.
        {.command = 0x52, .form = -1, .accepts = Accepts::openOr(Usual::Tenth, 0x63)},
        // The counters' and the RFID record's codes are not looked at.
        {.command = 0x54, .form = -1, .accepts = Accepts::open(Usual::Tenth)},
        {.command = 0x1A, .form = -1, .accepts = Accepts::open(Usual::Tenth)},
    };
    return rows;
}

const AnswerBook::Rows& AnswerRows::printRoad() {
    static const AnswerBook::Rows rows = {
        {.command = 0x01, .accepts = Accepts::open(Usual::Next)},  // print start
        {.command = 0x03, .accepts = Accepts::open(Usual::Next)},  // page start
        {.command = 0x13, .accepts = Accepts::open(Usual::Next)},  // page size (and copies)
        {.command = 0xE3, .accepts = Accepts::open(Usual::Next)},  // page end
        {.command = 0xF3, .accepts = Accepts::open(Usual::Next)},  // print end
        {.command = 0xF5, .accepts = Accepts::open(Usual::Next)},  // update announcement
    };
    return rows;
}

const AnswerBook::Rows& AnswerRows::epc() {
    // Only 0x71 with status 0 marks a refusal; the answer's code is not looked at otherwise. An
    // answer without its status byte is none.
    static const AnswerBook::Rows rows = {
        {.command = 0x70, .form = -1, .accepts = Accepts::open(Usual::Next), .reads = 1},
    };
    return rows;
}
