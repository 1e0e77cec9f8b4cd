// What each command of a class takes as its answer, read from the class's book: the codes the
// protocol names and nothing else, or (where it leaves the code open) the echo and the usual code
// first and otherwise any code that names nothing else the class sends.
#include <gtest/gtest.h>

#include "src/printer/AnswerBook.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/tests/AnswerRuleCases.h"

using namespace answer_rules;

// The generic first-generation printer, command by command.
TEST(AnswerBook, FirstGenerationRules) {
    const RuleCase cases[] = {
        {"density: its echo", 0x21, {3}, 0x21, Takes::First},
        {"density: the next code", 0x21, {3}, 0x22, Takes::First},
        {"density: + 0x10", 0x21, {3}, 0x31, Takes::Otherwise},
        {"density: the label type's next code", 0x21, {3}, 0x24, Takes::Never},
        {"density: the page start's next code", 0x21, {3}, 0x04, Takes::Never},
        {"density: the row word", 0x21, {3}, 0xD3, Takes::Never},
        {"density: a basic-information answer", 0x21, {3}, 0x41, Takes::Never},
        {"density: a block request of an update", 0x21, {3}, 0x9A, Takes::Never},
        {"label type: + 0x10", 0x23, {3}, 0x33, Takes::Otherwise},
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

// The rows every class shares: the consumable queries leave their codes open (the tag records'
// end 0x63 named), whatever the generation; until a class has its own book, its other commands
// keep the generation's convention.
TEST(AnswerBook, SharedRowsInEveryBook) {
    const RuleCase cases[] = {
        {"tag record: its echo", 0x52, {1}, 0x52, Takes::First},
        {"tag record: + 0x10", 0x52, {1}, 0x62, Takes::First},
        {"tag records' end", 0x52, {1}, 0x63, Takes::First},
        {"tag record: the counters' code", 0x52, {1}, 0x64, Takes::Never},
        {"counters: their echo", 0x54, {1}, 0x54, Takes::First},
        {"counters: an unknown code", 0x54, {1}, 0x77, Takes::Otherwise},
        {"counters: a copy report", 0x54, {1}, 0xE0, Takes::Never},
        {"RFID record: its echo", 0x1A, {1}, 0x1A, Takes::First},
        {"EPC: the next code", 0x70, {0x30, 0x00}, 0x71, Takes::First},
        {"EPC: another code", 0x70, {0x30, 0x00}, 0x72, Takes::Otherwise},
        {"density, by the second generation's convention", 0x21, {3}, 0x31, Takes::First},
        {"density, echoed: not yet", 0x21, {3}, 0x21, Takes::Never},
    };
    expectRules(cK6tV2(), cases);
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
