#pragma once
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "src/printer/AnswerRule.h"

// What a printer class takes as the answer to each command it sends: one row per command (per
// form, where a data byte tells the forms apart), declared once per class in its book. The
// exchange engines of every generation ask the printer's book for a frame's rule
// (cPrinter::answerFor) and never guess a code.
//
// A row is one of two kinds, as the protocol describes the command:
// - named: the protocol fixes the answer's code(s); only those answer (connect 0xC2, basic
//   information 0x40 + type, status 0xDD/0xDE, the row word 0xD3, paper 0x8F ...);
// - open: the protocol does not look at the answer's code. The command's own code (the echo)
//   and its usual code (Next: command + 1, Tenth: command + 0x10; a row may have both, where the
//   printers of a family answer either way) answer first; else the first whole frame whose code
//   the book does not refuse. An open row may also name codes of its own (the tag records' end
//   0x63), which it takes first too.
// The codes the book refuses to an open row are derived from the book itself, never listed a
// second time: every code of its other rows (their own codes, named codes and usual codes) and
// the reports the class's printer sends unasked.
//
// Writing a class's book (one place per class): a static AnswerBook built from the shared
// groups the class sends (AnswerRows), then its own rows with designated initialisers, its
// settings as AnswerRows::setting (the reason in a comment where the protocol names a code),
// and the codes of its unasked reports:
//     const AnswerBook& CK99::answerBook() const {
//         static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(),
//                                       {{.command = 0x1E, .accepts = Accepts::open(Usual::Next)},  // blank top
//                                        AnswerRows::setting(0x21, Accepts::open(Usual::Next)),     // density
//                                        AnswerRows::setting(0x8E, Accepts::named(0x8F))}},         // paper
//                                      {0xE0});                                                     // copy report
//         return book;
//     }
// Adding a command is one row. A row of the class's own replaces a shared one of the same
// command and form. Every frame the class sends through the exchange needs a row: one without
// takes nothing but its echo (and logs it).
class AnswerBook {
public:
    // The usual answer code of an open row.
    enum class Usual : uint8_t { Next = 0x01, Tenth = 0x10 };

    class Accepts {
    public:
        // Only these codes (one to three).
        static constexpr Accepts named(uint8_t a, int b = -1, int c = -1) {
            Accepts x;
            x.add(a);
            if (b >= 0) x.add(static_cast<uint8_t>(b));
            if (c >= 0) x.add(static_cast<uint8_t>(c));
            return x;
        }
        // The echo or the usual code first, else any code the book does not refuse.
        static constexpr Accepts open(Usual usual) {
            Accepts x;
            x.m_open = true;
            x.m_usual[x.m_usualCount++] = static_cast<uint8_t>(usual);
            return x;
        }
        // The echo or either usual code first (printers of the family answer both ways), else
        // any code the book does not refuse.
        static constexpr Accepts open(Usual usual, Usual also) {
            Accepts x = open(usual);
            x.m_usual[x.m_usualCount++] = static_cast<uint8_t>(also);
            return x;
        }
        // Open, and these named codes taken first as well.
        static constexpr Accepts openOr(Usual usual, uint8_t named) {
            Accepts x = open(usual);
            x.add(named);
            return x;
        }
        // Open whose usual answer is a fixed code, not a step from the command (a basic-
        // information type read without looking at the answer's code: 0x40 + type): the echo or
        // that code first, else any code the book does not refuse.
        static constexpr Accepts openAnswer(uint8_t usual) {
            Accepts x;
            x.m_open = true;
            x.add(usual);
            return x;
        }
        bool isOpen() const { return m_open; }
        // The usual codes' steps from the command (none, one or two).
        uint8_t usualSteps() const { return m_usualCount; }
        uint8_t usualStep(int i) const { return m_usual[i]; }
        uint8_t count() const { return m_count; }
        uint8_t code(int i) const { return m_codes[i]; }

    private:
        constexpr void add(uint8_t c) {
            if (m_count < 3) m_codes[m_count++] = c;
        }
        uint8_t m_codes[3] = {0, 0, 0};
        uint8_t m_count = 0;
        uint8_t m_usual[2] = {0, 0};  // the usual codes' steps from the command
        uint8_t m_usualCount = 0;
        bool m_open = false;
    };

    struct Row {
        uint8_t command;
        // The first data byte that tells the command's forms apart (basic-information type,
        // status type); -1: every form.
        int form = -1;
        Accepts accepts;
        // The command reads an answer of more than 255 data bytes (two length bytes) from where
        // its data begin; else such an answer is none (its readers read one-byte-length answers
        // at fixed places).
        bool longAnswers = false;
        // The data bytes the command's readers take at fixed places of the answer (a value, a
        // text, a report, a setting's status byte); an answer with fewer is none, so nothing is
        // read from its check byte or tail. 0: its readers look at the length first, or (the
        // print road) judge the status byte by their generation's own rule.
        uint8_t reads = 0;
    };
    using Rows = std::vector<Row>;

    // groups: shared row groups the class sends, then its own rows (later rows replace earlier
    // ones of the same command and form); reports: codes of the frames its printer sends unasked.
    AnswerBook(std::initializer_list<Rows> groups, std::initializer_list<uint8_t> reports);

    // The row of a frame (its command after the first 55 55, its form from its first data byte),
    // or null.
    const Row* find(const std::vector<uint8_t>& frame) const;
    const Row* find(uint8_t command, int form) const;
    AnswerRule rule(const Row& row) const;
    // Every code of the book's rows and reports (what an open row refuses, less its own codes).
    const std::bitset<256>& spoken() const { return m_spoken; }
    const Rows& rows() const { return m_rows; }

private:
    Rows m_rows;
    std::bitset<256> m_spoken;
};

using Accepts = AnswerBook::Accepts;
using Usual = AnswerBook::Usual;

// The rows several classes share, each as the protocol describes the command.
class AnswerRows {
public:
    // Connect 0xC1 (0xC2), basic information 0x40 of types 1 to 14 (0x40 + type), status 0xDC of
    // types 1 and 2 (0xDD) and the connection information 0xDC 03 (0xDE).
    static const AnswerBook::Rows& handshake();
    // The status 0xDC of types 1 and 2 (0xDD) of a class whose report reads `reads` data bytes
    // (StatusReport::Bytes::dataBytes), in place of the handshake's.
    static AnswerBook::Rows status(uint8_t reads);
    // A setting's row (density, speed, label type, language, power-off time, factory reset,
    // paper, print mode, material; the service commands, print count among them): its answer is
    // judged by its status byte, data byte 0 (0 refused, else taken), so an answer without a data
    // byte is none.
    static constexpr AnswerBook::Row setting(uint8_t command, AnswerBook::Accepts accepts) {
        return {.command = command, .accepts = accepts, .reads = 1};
    }
    // Blank rows 0x84 and a bitmap row 0x85 (the word at a 200-row mark) and the pause question
    // 0x86: 0xD3.
    static const AnswerBook::Rows& rowWords();
    // Tag records 0x52 (any answer; 0x63 ends them), usage counters 0x54 and the RFID record
    // 0x1A: open, usually answered + 0x10.
    static const AnswerBook::Rows& consumables();
    // The EPC 0x70: open, usually answered + 1 (only 0x71 with status 0 is a refusal).
    static const AnswerBook::Rows& epc();
    // The print road of every generation: print start 0x01, page start 0x03, page size 0x13,
    // page end 0xE3, print end 0xF3 and the update's announcement 0xF5, judged by their status
    // byte: open, usually answered + 1.
    static const AnswerBook::Rows& printRoad();
};
