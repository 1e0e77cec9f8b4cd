#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Which whole frames answer one command, as the exchange hands it to ReplyJudge::pick. Made by
// the printer's AnswerBook from the command's row (or, for a list of codes, by hand):
// - named: only a frame carrying one of the codes answers (the codes a printer's protocol fixes);
// - open: a frame with one of the first codes (the command's own code, its usual answer code)
//   answers first; else the first whole frame whose code is not refused (another command's
//   named, own or usual code, a report the printer sends unasked).
// Error (0xDB) and no-support frames are judged before either rule and keep their meaning.
// An answer with more than 255 data bytes (a two-byte length) is no answer unless longAnswers:
// the commands read their values at fixed places of a one-byte-length answer. An answer with
// fewer data bytes than the command reads at those places (minData) is no answer either: the
// bytes at the missing places would be its check byte and tail.
class AnswerRule {
public:
    AnswerRule() = default;
    // Named: only these codes.
    AnswerRule(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes) m_first.set(c);
    }
    static AnswerRule named(const std::bitset<256>& codes) {
        AnswerRule r;
        r.m_first = codes;
        return r;
    }
    static AnswerRule open(const std::bitset<256>& first, const std::bitset<256>& refused) {
        AnswerRule r;
        r.m_first = first;
        r.m_open = true;
        r.m_refused = refused;
        return r;
    }

    // A frame with this code answers before any other.
    bool takesFirst(uint8_t code) const { return m_first.test(code); }
    // Without a first frame: a frame with this code answers (open rules only).
    bool takesOtherwise(uint8_t code) const { return m_open && !m_refused.test(code); }
    bool isOpen() const { return m_open; }
    bool longAnswers() const { return m_longAnswers; }
    AnswerRule& allowLongAnswers() {
        m_longAnswers = true;
        return *this;
    }
    size_t minData() const { return m_minData; }
    AnswerRule& needData(size_t n) {
        m_minData = n;
        return *this;
    }

private:
    std::bitset<256> m_first;
    std::bitset<256> m_refused;
    bool m_open = false;
    bool m_longAnswers = false;
    size_t m_minData = 0;
};
