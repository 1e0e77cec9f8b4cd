// What each command of the third generation takes as its answer: the label type and paper only
// their own answers, every other command its echo and its usual code first and otherwise any code
// that names nothing else the class sends. Where one command's usual code is another's echo, the
// asking command takes it; an echo or usual code of another command is refused.
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/tests/AnswerRuleCases.h"
#include "tools/qvPrinterSim/SimAnswerCodes.h"

using namespace answer_rules;

namespace {

// The rules every model shares.
const RuleCase kEveryModel[] = {
    // The print road: open, usually the next code.
    {"print start: its echo", 0x01, {0, 1}, 0x01, Takes::First},
    {"print start: the next code", 0x01, {0, 1}, 0x02, Takes::First},
    {"print start: + 0x10", 0x01, {0, 1}, 0x11, Takes::Otherwise},
    {"page start: its echo", 0x03, {1}, 0x03, Takes::First},
    {"page start: + 0x10 is the page size's echo", 0x03, {1}, 0x13, Takes::Never},
    {"page size: its echo", 0x13, {0, 10, 0, 64, 0, 1}, 0x13, Takes::First},
    {"page size: + 0x10 is the label type's echo", 0x13, {0, 10, 0, 64, 0, 1}, 0x23, Takes::Never},
    {"page end: its echo", 0xE3, {1}, 0xE3, Takes::First},
    {"page end: the next code", 0xE3, {1}, 0xE4, Takes::First},
    {"page end: + 0x10 is the print end's echo", 0xE3, {1}, 0xF3, Takes::Never},
    {"page end: a code of no command", 0xE3, {1}, 0x77, Takes::Otherwise},
    {"print end: its echo", 0xF3, {1}, 0xF3, Takes::First},
    {"print end: + 0x10 is the page start's echo", 0xF3, {1}, 0x03, Takes::Never},
    {"page status: its echo", 0xA3, {1}, 0xA3, Takes::First},
    {"page status: + 0x10", 0xA3, {1}, 0xB3, Takes::Otherwise},
    {"page status: the hardware information's echo", 0xA3, {1}, 0xA5, Takes::Never},
    {"hardware information: + 1, the resume's echo, is its own usual code", 0xA5, {1}, 0xA6, Takes::First},
    {"resume: its echo", 0xA6, {2}, 0xA6, Takes::First},
    {"resume: the hardware information's echo", 0xA6, {2}, 0xA5, Takes::Never},
    {"update start: its echo", 0xF5, {4, 1}, 0xF5, Takes::First},
    {"update start: the next code", 0xF5, {4, 1}, 0xF6, Takes::First},
    {"update start: the update's go-ahead", 0xF5, {4, 1}, 0x90, Takes::Never},
    {"update start: a block request", 0xF5, {4, 1}, 0x9A, Takes::Never},
    // Settings: open, usually + 0x10; label type and paper named.
    {"density: its echo", 0x21, {3}, 0x21, Takes::First},
    {"density: + 0x10", 0x21, {3}, 0x31, Takes::First},
    {"density: + 1 is the speed's echo", 0x21, {3}, 0x22, Takes::Never},
    {"density: a code of no command", 0x21, {3}, 0x77, Takes::Otherwise},
    {"density: the row word", 0x21, {3}, 0xD3, Takes::Never},
    {"density: a basic-information answer", 0x21, {3}, 0x41, Takes::Never},
    {"speed: its echo", 0x22, {3}, 0x22, Takes::First},
    {"speed: + 0x10", 0x22, {3}, 0x32, Takes::First},
    {"speed: + 1 is the label type's echo", 0x22, {3}, 0x23, Takes::Never},
    {"label type: 0x33", 0x23, {3}, 0x33, Takes::First},
    {"label type: its echo", 0x23, {3}, 0x23, Takes::Never},
    {"label type: + 1", 0x23, {3}, 0x24, Takes::Never},
    {"power-off time: + 1 is the reset's echo", 0x27, {3}, 0x28, Takes::Never},
    {"reset: + 0x10", 0x28, {1}, 0x38, Takes::First},
    {"reset: + 1 is the hardware version's echo", 0x28, {1}, 0x29, Takes::Never},
    {"paper: 0x8F", 0x8E, {2}, 0x8F, Takes::First},
    {"paper: its echo", 0x8E, {2}, 0x8E, Takes::Never},
    // Service commands: open, usually + 0x10.
    {"print count: + 0x10, the paper feed's echo, is its own usual code", 0x15, {0, 2}, 0x25, Takes::First},
    {"paper feed: its echo", 0x25, {1}, 0x25, Takes::First},
    {"motor drive: + 1 is the paper feed's echo", 0x24, {1}, 0x25, Takes::Never},
    {"encode key: + 0x10", 0x1C, {0}, 0x2C, Takes::First},
    {"sensor limits: + 1 is the encode key's usual code", 0x2B, {1, 2, 3}, 0x2C, Takes::Never},
    {"test page: + 0x10, the update's go-ahead, is its own usual code", 0x80, {1}, 0x90, Takes::First},
    {"rows by position: + 1 is the blank rows' code", 0x83, {0, 0, 0, 0, 0, 1, 0xAB}, 0x84, Takes::Never},
    {"Wi-Fi name: + 1 is the password's echo", 0xA0, {'n'}, 0xA1, Takes::Never},
    {"Wi-Fi password: + 1", 0xA1, {'p'}, 0xA2, Takes::Otherwise},
    {"disconnect: + 0x10", 0xFE, {1}, 0x0E, Takes::First},
    {"photocell: + 0x10", 0x50, {1}, 0x60, Takes::First},
    // Named by every generation.
    {"power reading: 0x4A", 0x40, {10}, 0x4A, Takes::First},
    {"power reading: its echo", 0x40, {10}, 0x40, Takes::Never},
    {"status: 0xDD", 0xDC, {1}, 0xDD, Takes::First},
    {"status: its echo", 0xDC, {1}, 0xDC, Takes::Never},
    {"pause question: 0xD3", 0x86, {0, 199, 1}, 0xD3, Takes::First},
    {"connect: 0xC2", 0xC1, {1}, 0xC2, Takes::First},
    {"tag records' end", 0x52, {1}, 0x63, Takes::First},
    {"counters: the RFID record's usual code", 0x54, {1}, 0x2A, Takes::Never},
};

}  // namespace

TEST(ThirdGenerationAnswers, EveryModel) {
    expectRules(cPrinterV3(), kEveryModel);
    expectRules(cK40V3(), kEveryModel);
    expectRules(cK6tV3(), kEveryModel);
    expectRules(cK805V3(), kEveryModel);
}

// The language: its reading takes the value from any answer that names nothing else (0x46 and
// its echo first). The K40 sends neither language command, so their codes are free for it.
TEST(ThirdGenerationAnswers, Language) {
    const RuleCase withLanguage[] = {
        {"language: + 0x10", 0x26, {1}, 0x36, Takes::First},
        {"language: + 1 is the power-off time's echo", 0x26, {1}, 0x27, Takes::Never},
        {"language reading: 0x46", 0x40, {6}, 0x46, Takes::First},
        {"language reading: its echo", 0x40, {6}, 0x40, Takes::First},
        {"language reading: a code of no command", 0x40, {6}, 0x77, Takes::Otherwise},
        {"language reading: the density reading's answer", 0x40, {6}, 0x41, Takes::Never},
        {"language reading: the status answer", 0x40, {6}, 0xDD, Takes::Never},
        {"paper feed: + 1 is the language's echo", 0x25, {1}, 0x26, Takes::Never},
    };
    expectRules(cPrinterV3(), withLanguage);
    expectRules(cK6tV3(), withLanguage);
    expectRules(cK805V3(), withLanguage);
    const RuleCase k40[] = {
        {"paper feed: + 1, a code of no command it sends", 0x25, {1}, 0x26, Takes::Otherwise},
        {"density: the language's usual code", 0x21, {3}, 0x36, Takes::Otherwise},
    };
    expectRules(cK40V3(), k40);
}

// Whatever one code a simulated printer answering "mixed" draws for a command, the command takes
// it: the simulator never answers in a code that names something else.
TEST(ThirdGenerationAnswers, EveryMixedDrawIsTaken) {
    qvsim::SimProfile profile;
    profile.answerCodes = qvsim::SimProfile::AnswerCodes::Mixed;
    const cPrinterV3 base;
    const cK40V3 k40;
    for (const cPrinter* p : {static_cast<const cPrinter*>(&base), static_cast<const cPrinter*>(&k40)}) {
        const AnswerBook& book = p->answerBook();
        for (const AnswerBook::Row& row : book.rows()) {
            if (!row.accepts.isOpen()) continue;
            const AnswerRule rule = book.rule(row);
            for (uint32_t seed = 0; seed < 64; ++seed) {
                profile.answerSeed = seed;
                const uint8_t code = qvsim::openAnswerCode(profile, row.command, row.command);
                EXPECT_TRUE(rule.takesFirst(code) || rule.takesOtherwise(code))
                    << "command " << int(row.command) << " seed " << seed << " code " << int(code);
            }
        }
    }
}
