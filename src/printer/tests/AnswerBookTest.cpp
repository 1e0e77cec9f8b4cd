// What each command of a class takes as its answer, read from the class's book: the codes the
// protocol names and nothing else, or (where it leaves the code open) the echo and the usual code
// first and otherwise any code that names nothing else the class sends.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "src/printer/AnswerBook.h"
#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/V2/R7Printer/cR7V2.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/k52Printer/Ck52Printer.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"
#include "src/printer/tests/AnswerRuleCases.h"

using namespace answer_rules;

namespace {

// One object of each printer class, for its book.
struct EveryClass {
    const CqvPrinter generic;
    const Ck40Printer k40;
    const Ck40M5QPrinter m5q;
    const Ck52Printer k52;
    const Cr7Printer r7;
    const CR7TPrinter r7t;
    const cK6tV2 k6tV2;
    const cK40V2 k40V2;
    const cK52V2 k52V2;
    const cR7V2 r7V2;
    const cK40V3 k40V3;
    const cK6tV3 k6tV3;
    const cK805V3 k805V3;
};

}  // namespace

// The generic first-generation printer, command by command.
TEST(AnswerBook, FirstGenerationRules) {
    const RuleCase cases[] = {
        {"density: its echo", 0x21, {3}, 0x21, Takes::First},
        {"density: the next code", 0x21, {3}, 0x22, Takes::First},
        {"density: + 0x10", 0x21, {3}, 0x31, Takes::First},
        {"density: the power-off time's + 0x10", 0x21, {3}, 0x37, Takes::Never},
        {"density: the label type's next code", 0x21, {3}, 0x24, Takes::Never},
        {"density: the page start's next code", 0x21, {3}, 0x04, Takes::Never},
        {"density: the row word", 0x21, {3}, 0xD3, Takes::Never},
        {"density: a basic-information answer", 0x21, {3}, 0x41, Takes::Never},
        {"density: a block request of an update", 0x21, {3}, 0x9A, Takes::Never},
        {"label type: + 0x10", 0x23, {3}, 0x33, Takes::First},
        {"label type: the density's + 0x10", 0x23, {3}, 0x31, Takes::Never},
        {"label type: the density's echo", 0x23, {3}, 0x21, Takes::Never},
        {"page start: the next code", 0x03, {1}, 0x04, Takes::First},
        {"page start: + 0x10 is the page size's echo", 0x03, {1}, 0x13, Takes::Never},
        {"page end: an unknown code", 0xE3, {1}, 0x77, Takes::Otherwise},
        {"print end: the page end's next code", 0xF3, {1}, 0xE4, Takes::Never},
        {"update start: its echo", 0xF5, {4, 1}, 0xF5, Takes::First},
        {"paper: 0x8F only", 0x8E, {2}, 0x8F, Takes::First},
        {"paper: its echo", 0x8E, {2}, 0x8E, Takes::Never},
        {"paper: + 0x10", 0x8E, {2}, 0x9E, Takes::Never},
        {"power level: 0x4A", 0x40, {10}, 0x4A, Takes::First},
        {"power level: its echo", 0x40, {10}, 0x40, Takes::Never},
        {"power level: another type's answer", 0x40, {10}, 0x41, Takes::Never},
        {"status: 0xDD", 0xDC, {1}, 0xDD, Takes::First},
        {"status: the connection information", 0xDC, {1}, 0xDE, Takes::Never},
        {"pause question: 0xD3", 0x86, {0, 199, 1}, 0xD3, Takes::First},
        {"pause question: its next code", 0x86, {0, 199, 1}, 0x87, Takes::Never},
        {"connect: 0xC2", 0xC1, {1}, 0xC2, Takes::First},
    };
    expectRules(CqvPrinter(), cases);
}

// Every first-generation class: a setting whose answer's code is open takes its echo, + 1 and
// + 0x10 first (its printers answer either way), and refuses the + 0x10 of each other setting the
// class sends (a late answer of that setting); a setting the protocol names (label type 0x33,
// material 0x3D, paper 0x8F) still takes only its own code.
TEST(AnswerBook, FirstGenerationSettingsTakeTheirOwnTenthAndRefuseAnother) {
    const EveryClass e;
    // Each class's settings: command, a value, and the code of its late answer from a printer
    // that answers + 0x10 (the named code where the protocol names one).
    struct Setting {
        uint8_t command, value, lateCode;
        bool named;
    };
    const struct {
        const char* what;
        const cPrinter& p;
        std::vector<Setting> settings;
    } classes[] = {
        {"generic", e.generic,
         {{0x21, 3, 0x31, false}, {0x22, 3, 0x32, false}, {0x23, 3, 0x33, false}, {0x26, 1, 0x36, false},
          {0x27, 2, 0x37, false}, {0x28, 1, 0x38, false}, {0x8E, 2, 0x8F, true}}},
        {"K40", e.k40,
         {{0x21, 3, 0x31, false}, {0x23, 3, 0x33, true}, {0x27, 2, 0x37, false}, {0x28, 1, 0x38, false},
          {0x8E, 2, 0x8F, true}}},
        {"K40M5Q", e.m5q,
         {{0x21, 3, 0x31, false}, {0x22, 3, 0x32, false}, {0x23, 3, 0x33, true}, {0x27, 2, 0x37, false},
          {0x28, 1, 0x38, false}, {0x8E, 2, 0x8F, true}}},
        {"K52", e.k52,
         {{0x21, 3, 0x31, false}, {0x23, 1, 0x33, true}, {0x26, 1, 0x36, false}, {0x27, 2, 0x37, false},
          {0x28, 1, 0x38, false}, {0x2C, 1, 0x3C, false}, {0x2D, 4, 0x3D, true}, {0x8E, 2, 0x8F, true}}},
        {"R7", e.r7, {{0x21, 3, 0x31, false}, {0x23, 6, 0x33, true}, {0x26, 1, 0x36, false}, {0x28, 1, 0x38, false}}},
        {"R7T", e.r7t,
         {{0x21, 3, 0x31, false}, {0x23, 1, 0x33, true}, {0x26, 1, 0x36, false}, {0x27, 2, 0x37, false},
          {0x28, 1, 0x38, false}, {0x2C, 1, 0x3C, false}, {0x8E, 2, 0x8F, true}}},
    };
    for (const auto& c : classes) {
        for (const Setting& s : c.settings) {
            const AnswerRule rule = c.p.answerFor(frameOf(s.command, {s.value}));
            char what[48];
            std::snprintf(what, sizeof what, "%s setting 0x%02X", c.what, s.command);
            SCOPED_TRACE(what);
            EXPECT_EQ(judged(rule, s.lateCode), Takes::First);
            if (!s.named) {
                EXPECT_EQ(judged(rule, s.command), Takes::First);
                EXPECT_EQ(judged(rule, static_cast<uint8_t>(s.command + 1)), Takes::First);
            }
            for (const Setting& other : c.settings) {
                if (other.command == s.command) continue;
                EXPECT_EQ(judged(rule, other.lateCode), Takes::Never) << "late answer 0x" << std::hex << int(other.lateCode);
            }
        }
    }
}

// A setting's answer is judged by its status byte (data byte 0): in every class's book a whole
// answer without a data byte is none, in each code the setting takes first, and the same answer
// with its status byte is taken.
TEST(AnswerBook, SettingsReadTheirStatusByteInEveryBook) {
    const EveryClass e;
    const struct {
        const char* what;
        const cPrinter& p;
    } books[] = {{"generic", e.generic}, {"K40", e.k40},       {"K40M5Q", e.m5q},     {"K52", e.k52},
                 {"R7", e.r7},           {"R7T", e.r7t},       {"K6T gen2", e.k6tV2}, {"K40 gen2", e.k40V2},
                 {"K52 gen2", e.k52V2},  {"R7 gen2", e.r7V2},  {"K40 gen3", e.k40V3}, {"K6T gen3", e.k6tV3},
                 {"K805 gen3", e.k805V3}};
    // Density, speed, label type, language, power-off time, factory reset, print mode, material,
    // paper: those the class sends.
    const uint8_t settings[] = {0x21, 0x22, 0x23, 0x26, 0x27, 0x28, 0x2C, 0x2D, 0x8E};
    for (const auto& b : books) {
        int rows = 0;
        for (uint8_t command : settings) {
            const Bytes frame = frameOf(command, {1});
            if (!b.p.answerBook().find(frame)) continue;
            ++rows;
            const AnswerRule rule = b.p.answerFor(frame);
            for (int code = 0; code < 256; ++code) {
                if (!rule.takesFirst(static_cast<uint8_t>(code))) continue;
                char what[64];
                std::snprintf(what, sizeof what, "%s setting 0x%02X answered 0x%02X", b.what, command, code);
                SCOPED_TRACE(what);
                const Bytes bare = frameOf(static_cast<uint8_t>(code), {});
                const Bytes withStatus = frameOf(static_cast<uint8_t>(code), {1});
                EXPECT_EQ(ReplyJudge::pick(bare.data(), bare.size(), rule).pick, ReplyJudge::Pick::None);
                EXPECT_EQ(ReplyJudge::pick(withStatus.data(), withStatus.size(), rule).pick, ReplyJudge::Pick::Answer);
            }
        }
        EXPECT_GE(rows, 4) << b.what;
    }
}

// The commands whose readers judge their answer's status byte alone (data byte 0, not 0 for yes):
// the third generation's service commands and the first generation's copy counts. In each book
// that sends them a whole answer without that byte is none, in each code the command takes first,
// and the same answer with it is taken. (The second generation's single exchange finds the missing
// byte itself.)
TEST(AnswerBook, ServiceCommandsReadTheirStatusByteInTheirBooks) {
    const EveryClass e;
    const uint8_t gen3[] = {0x15, 0x1C, 0x24, 0x25, 0x29, 0x2A, 0x2B, 0x80, 0x83, 0xA0, 0xA1, 0xDA, 0xFE};
    const uint8_t copyCount[] = {0x15};
    const struct {
        const char* what;
        const cPrinter& p;
        const uint8_t* commands;
        size_t count;
    } books[] = {{"K40 gen3", e.k40V3, gen3, std::size(gen3)},
                 {"K6T gen3", e.k6tV3, gen3, std::size(gen3)},
                 {"K805 gen3", e.k805V3, gen3, std::size(gen3)},
                 {"K52", e.k52, copyCount, 1},
                 {"R7T", e.r7t, copyCount, 1}};
    for (const auto& b : books) {
        for (size_t i = 0; i < b.count; ++i) {
            const uint8_t command = b.commands[i];
            const Bytes frame = frameOf(command, {1});
            ASSERT_NE(b.p.answerBook().find(frame), nullptr) << b.what << " " << int(command);
            const AnswerRule rule = b.p.answerFor(frame);
            int codes = 0;
            for (int code = 0; code < 256; ++code) {
                if (!rule.takesFirst(static_cast<uint8_t>(code))) continue;
                ++codes;
                char what[64];
                std::snprintf(what, sizeof what, "%s command 0x%02X answered 0x%02X", b.what, command, code);
                SCOPED_TRACE(what);
                const Bytes bare = frameOf(static_cast<uint8_t>(code), {});
                const Bytes withStatus = frameOf(static_cast<uint8_t>(code), {1});
                EXPECT_EQ(ReplyJudge::pick(bare.data(), bare.size(), rule).pick, ReplyJudge::Pick::None);
                EXPECT_EQ(ReplyJudge::pick(withStatus.data(), withStatus.size(), rule).pick, ReplyJudge::Pick::Answer);
            }
            EXPECT_GE(codes, 2) << b.what << " " << int(command);
        }
    }
}

// The rows every class shares: the consumable queries and the EPC leave their codes open (the tag
// records' end 0x63 named), whatever the generation.
TEST(AnswerBook, SharedRowsInEveryBook) {
    const RuleCase cases[] = {
        {"tag record: its echo", 0x52, {1}, 0x52, Takes::First},
        {"tag record: + 0x10", 0x52, {1}, 0x62, Takes::First},
        {"tag records' end", 0x52, {1}, 0x63, Takes::First},
        {"tag record: the counters' code", 0x52, {1}, 0x64, Takes::Never},
        {"counters: their echo", 0x54, {1}, 0x54, Takes::First},
        {"counters: an unknown code", 0x54, {1}, 0x77, Takes::Otherwise},
        {"counters: a block request of an update", 0x54, {1}, 0x9A, Takes::Never},
        {"RFID record: its echo", 0x1A, {1}, 0x1A, Takes::First},
        {"EPC: the next code", 0x70, {0x30, 0x00}, 0x71, Takes::First},
        {"EPC: another code", 0x70, {0x30, 0x00}, 0x72, Takes::Otherwise},
    };
    expectRules(cK52V2(), cases);
}

// The second generation, command by command and class by class: the page commands answered + 1,
// the page counter, the settings and the service commands + 0x10, each taking its echo too; the
// label type 0x33, paper 0x8F and the K52's material 0x3D only. Where the usual code of one
// command is another's own, the asking command takes it; any other command refuses it.
TEST(AnswerBook, SecondGenerationRules) {
    const cK6tV2 k6t;
    const cK52V2 k52;
    const cR7V2 r7;
    const struct {
        const cPrinter& p;
        RuleCase c;
    } cases[] = {
        {k6t, {"page start: its echo", 0x03, {1}, 0x03, Takes::First}},
        {k6t, {"page start: the next code", 0x03, {1}, 0x04, Takes::First}},
        {k6t, {"page start: + 0x10 is the page size's echo", 0x03, {1}, 0x13, Takes::Never}},
        {k6t, {"page size: + 0x10 is the label type's echo", 0x13, {0, 8, 0, 16}, 0x23, Takes::Never}},
        {k6t, {"page end: + 0x10 is the print end's echo", 0xE3, {1}, 0xF3, Takes::Never}},
        {k6t, {"page end: a code of its own", 0xE3, {1}, 0x77, Takes::Otherwise}},
        {k6t, {"print end: + 0x10 is the page start's echo", 0xF3, {1}, 0x03, Takes::Never}},
        {k6t, {"print end: the page end's next code", 0xF3, {1}, 0xE4, Takes::Never}},
        {k6t, {"page counter: its echo", 0xA3, {1}, 0xA3, Takes::First}},
        {k6t, {"page counter: + 0x10", 0xA3, {1}, 0xB3, Takes::First}},
        {k6t, {"page counter: the next code", 0xA3, {1}, 0xA4, Takes::Otherwise}},
        {k6t, {"page counter: the page size's next code", 0xA3, {1}, 0x14, Takes::Never}},
        {k6t, {"density: its echo", 0x21, {3}, 0x21, Takes::First}},
        {k6t, {"density: + 0x10", 0x21, {3}, 0x31, Takes::First}},
        {k6t, {"density: the next code is the speed's echo", 0x21, {3}, 0x22, Takes::Never}},
        {k6t, {"density: a block request of an update", 0x21, {3}, 0x9A, Takes::Never}},
        {k6t, {"speed: + 0x10", 0x22, {2}, 0x32, Takes::First}},
        {k6t, {"speed: the next code is the label type's echo", 0x22, {2}, 0x23, Takes::Never}},
        {k6t, {"language: the next code is the power-off time's echo", 0x26, {1}, 0x27, Takes::Never}},
        {k6t, {"power-off time: the next code is the reset's echo", 0x27, {2}, 0x28, Takes::Never}},
        {k6t, {"reset: the next code is the hardware version's echo", 0x28, {1}, 0x29, Takes::Never}},
        {k6t, {"label type: 0x33", 0x23, {3}, 0x33, Takes::First}},
        {k6t, {"label type: its echo", 0x23, {3}, 0x23, Takes::Never}},
        {k6t, {"paper: 0x8F", 0x8E, {2}, 0x8F, Takes::First}},
        {k6t, {"paper: its echo", 0x8E, {2}, 0x8E, Takes::Never}},
        {k6t, {"copy count: + 0x10, the paper delivery's echo", 0x15, {0, 2}, 0x25, Takes::First}},
        {k6t, {"paper delivery: the copy count's + 0x10 is its echo", 0x25, {1}, 0x25, Takes::First}},
        {k6t, {"encryption key: + 0x10", 0x1C, Bytes(16, 0), 0x2C, Takes::First}},
        {k6t, {"test page: + 0x10, an update's go-ahead", 0x80, {1}, 0x90, Takes::First}},
        {k6t, {"update: the next code", 0xF5, {1, 2}, 0xF6, Takes::First}},
        {k6t, {"update: + 0x10", 0xF5, {1, 2}, 0x05, Takes::Otherwise}},
        {k6t, {"disconnect: + 0x10", 0xFE, {1}, 0x0E, Takes::First}},
        {k6t, {"status: 0xDD", 0xDC, {1}, 0xDD, Takes::First}},
        {k6t, {"status: the connection information", 0xDC, {1}, 0xDE, Takes::Never}},
        {k52, {"print mode: + 0x10", 0x2C, {2}, 0x3C, Takes::First}},
        {k52, {"print mode: the next code is the material's echo", 0x2C, {2}, 0x2D, Takes::Never}},
        {k52, {"encryption key: + 0x10, the print mode's echo", 0x1C, Bytes(16, 0), 0x2C, Takes::First}},
        {k52, {"density: the print mode's echo", 0x21, {3}, 0x2C, Takes::Never}},
        {k52, {"material: 0x3D", 0x2D, {7}, 0x3D, Takes::First}},
        {k52, {"material: its echo", 0x2D, {7}, 0x2D, Takes::Never}},
        {k52, {"EPC: its echo", 0x70, {0x30, 0x00}, 0x70, Takes::First}},
        {k52, {"EPC: + 0x10 is the test page's echo", 0x70, {0x30, 0x00}, 0x80, Takes::Never}},
        {r7, {"job counts: its echo", 0x05, {0, 1, 0, 2}, 0x05, Takes::First}},
        {r7, {"job counts: + 0x10, the copy count's echo", 0x05, {0, 1, 0, 2}, 0x15, Takes::First}},
        {r7, {"copy count: the job counts' echo", 0x15, {0, 2}, 0x05, Takes::Never}},
        {r7, {"blank top: + 0x10", 0x1E, {0, 20}, 0x2E, Takes::First}},
        {r7, {"blank top: the next code", 0x1E, {0, 20}, 0x1F, Takes::Otherwise}},
        {r7, {"page counter: a copy report", 0xA3, {1}, 0xE0, Takes::Never}},
        {r7, {"update: + 0x10 is the job counts' echo", 0xF5, {1, 2}, 0x05, Takes::Never}},
        {r7, {"print mode: the next code", 0x2C, {1}, 0x2D, Takes::Otherwise}},
    };
    for (const auto& [p, c] : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judged(p.answerFor(frameOf(c.command, c.data)), c.answerCode), c.takes);
    }
}

// A whole frame with two length bytes (more than 255 data bytes) answers only a row that reads
// long answers.
TEST(AnswerBook, LongAnswersOnlyWhereARowReadsThem) {
    const Bytes data(300, 0x07);
    const Bytes longAnswer = frameOf(0x4A, data);
    ASSERT_EQ(longAnswer.size(), 308u);
    AnswerRule rule{0x4A};
    EXPECT_EQ(ReplyJudge::pick(longAnswer.data(), longAnswer.size(), rule).pick, ReplyJudge::Pick::None);
    rule.allowLongAnswers();
    const ReplyJudge::Picked got = ReplyJudge::pick(longAnswer.data(), longAnswer.size(), rule);
    EXPECT_EQ(got.pick, ReplyJudge::Pick::Answer);
    EXPECT_EQ(got.span.end, 308u);
    // A long error frame's status is its first data byte, not a length byte.
    const Bytes longError = frameOf(0xDB, Bytes(300, 0x02));
    const ReplyJudge::Picked error = ReplyJudge::pick(longError.data(), longError.size(), AnswerRule{0x4A});
    EXPECT_EQ(error.pick, ReplyJudge::Pick::ErrorFrame);
    EXPECT_EQ(error.status, 0x02);
}

// A whole frame with fewer data bytes than its row reads is no answer, wherever it stands: a whole
// answer behind it is taken, an error frame keeps its meaning.
TEST(AnswerBook, ShortAnswersAreNoneWhereARowReadsMore) {
    const AnswerBook book({AnswerRows::handshake(), {{.command = 0xA5, .accepts = Accepts::open(Usual::Next), .reads = 6}}},
                          {});
    const AnswerRule hardware = book.rule(*book.find(0xA5, 1));
    const AnswerRule mac = book.rule(*book.find(0x40, 13));
    const AnswerRule density = book.rule(*book.find(0x40, 1));
    const Bytes shortHardware = frameOf(0xA6, {0x01});
    const Bytes wholeHardware = frameOf(0xA6, {1, 5, 0x01, 0x90, 0x00, 0x10});
    const struct {
        const char* what;
        const AnswerRule& rule;
        Bytes received;
        ReplyJudge::Pick pick;
        size_t begin;  // of the answer taken
    } cases[] = {
        {"hardware information with one data byte", hardware, shortHardware, ReplyJudge::Pick::None, 0},
        {"hardware information with five", hardware, frameOf(0xA6, {1, 5, 1, 0x90, 0}), ReplyJudge::Pick::None, 0},
        {"hardware information with six", hardware, wholeHardware, ReplyJudge::Pick::Answer, 0},
        {"a short one, then a whole one", hardware, [&] {
             Bytes b = shortHardware;
             b.insert(b.end(), wholeHardware.begin(), wholeHardware.end());
             return b;
         }(), ReplyJudge::Pick::Answer, shortHardware.size()},
        {"an error frame beside a short one", hardware, [&] {
             Bytes b = shortHardware;
             const Bytes error = frameOf(0xDB, {0x03});
             b.insert(b.end(), error.begin(), error.end());
             return b;
         }(), ReplyJudge::Pick::ErrorFrame, 0},
        {"MAC address with five bytes", mac, frameOf(0x4D, {1, 2, 3, 4, 5}), ReplyJudge::Pick::None, 0},
        {"MAC address with six", mac, frameOf(0x4D, {1, 2, 3, 4, 5, 6}), ReplyJudge::Pick::Answer, 0},
        {"density without data", density, frameOf(0x41, {}), ReplyJudge::Pick::None, 0},
        {"density with one byte", density, frameOf(0x41, {3}), ReplyJudge::Pick::Answer, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplyJudge::Picked got = ReplyJudge::pick(c.received.data(), c.received.size(), c.rule);
        EXPECT_EQ(got.pick, c.pick);
        if (c.pick == ReplyJudge::Pick::Answer) {
            EXPECT_EQ(got.span.begin, c.begin);
        }
    }
}

// A book's own row replaces the shared one of the same command and form; what an open row
// refuses is every other code of the book and its reports.
TEST(AnswerBook, OwnRowsReplaceSharedOnesAndRefusalsFollowTheRows) {
    const AnswerBook book({AnswerRows::handshake(),
                           {{.command = 0x40, .form = 10, .accepts = Accepts::named(0x5A)},
                            {.command = 0x21, .accepts = Accepts::open(Usual::Tenth)},
                            {.command = 0x15, .accepts = Accepts::open(Usual::Next)}}},
                          {0xE0});
    const auto* power = book.find(0x40, 10);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(book.rule(*power).takesFirst(0x5A));
    EXPECT_FALSE(book.rule(*power).takesFirst(0x4A));
    const AnswerRule density = book.rule(*book.find(0x21, 3));
    EXPECT_TRUE(density.takesFirst(0x21));
    EXPECT_TRUE(density.takesFirst(0x31));
    EXPECT_FALSE(density.takesFirst(0x22));
    for (uint8_t refused : {0x15, 0x16, 0xE0, 0xC2, 0x5A, 0x41})
        EXPECT_FALSE(density.takesOtherwise(refused)) << int(refused);
    EXPECT_TRUE(density.takesOtherwise(0x22));
    EXPECT_EQ(book.find(0x99, -1), nullptr);
}

// An open row whose usual answer is a fixed code (a basic-information type read whatever the
// answer's code): its echo and that code first, other types' answers refused.
TEST(AnswerBook, OpenRowWithAFixedUsualCode) {
    const AnswerBook book(
        {AnswerRows::handshake(), {{.command = 0x40, .form = 6, .accepts = Accepts::openAnswer(0x46)}}}, {});
    const AnswerRule language = book.rule(*book.find(0x40, 6));
    EXPECT_TRUE(language.isOpen());
    EXPECT_TRUE(language.takesFirst(0x46));
    EXPECT_TRUE(language.takesFirst(0x40));
    EXPECT_FALSE(language.takesFirst(0x41));
    EXPECT_FALSE(language.takesOtherwise(0x41));
    EXPECT_FALSE(language.takesOtherwise(0xDD));
    EXPECT_TRUE(language.takesOtherwise(0x77));
    // Another type's rule refuses the fixed code as it refused it before.
    EXPECT_FALSE(book.rule(*book.find(0x40, 1)).takesFirst(0x46));
}
