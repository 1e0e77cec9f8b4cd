#pragma once
// Judging one answer code against a command's rule, as a table of cases reads it: is a frame of
// that code taken first, otherwise, or never?
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"

namespace answer_rules {

using Bytes = std::vector<uint8_t>;

inline Bytes frameOf(uint8_t command, const Bytes& data) {
    Bytes f;
    const uint16_t word = command;
    return cPrinter::buildPacket(f, &word, data.data(), static_cast<int>(data.size()));
}

enum class Takes { First, Otherwise, Never };

// How rule takes a whole frame of code with status 1 (and as many data bytes as the rule's
// command reads).
inline Takes judged(const AnswerRule& rule, uint8_t code) {
    const Bytes answer = frameOf(code, Bytes(std::max<size_t>(1, rule.minData()), 0x01));
    const ReplyJudge::Picked got = ReplyJudge::pick(answer.data(), answer.size(), rule);
    if (got.pick != ReplyJudge::Pick::Answer) return Takes::Never;
    return rule.takesFirst(code) ? Takes::First : Takes::Otherwise;
}

struct RuleCase {
    const char* what;
    uint8_t command;
    Bytes data;
    uint8_t answerCode;
    Takes takes;
};

// Each case against the rule the printer's book gives its frame.
template <size_t N>
void expectRules(const cPrinter& p, const RuleCase (&cases)[N]) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(judged(p.answerFor(frameOf(c.command, c.data)), c.answerCode), c.takes);
    }
}

}  // namespace answer_rules
