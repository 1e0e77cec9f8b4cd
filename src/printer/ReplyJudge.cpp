#include "src/printer/ReplyJudge.h"

#include <algorithm>

#include "src/printer/FrameSplitter.h"

namespace {

constexpr uint8_t kErrorCommand = 0xDB;

// head (2), command, length, data..., check byte, tail (2): the tail where the length byte puts it.
bool closesWhereClaimed(const uint8_t* data, size_t size, size_t head) {
    if (head + 4 > size) return false;
    const size_t end = head + 7 + data[head + 3];
    return end <= size && data[end - 2] == 0xAA && data[end - 1] == 0xAA;
}

}  // namespace

size_t ReplyJudge::findMarker(const uint8_t* data, size_t size, size_t from, uint8_t value) {
    for (size_t i = from; i + 1 < size; ++i) {
        if (data[i] == value && data[i + 1] == value) return i;
    }
    return size;
}

std::vector<uint8_t> ReplyJudge::answerData(const uint8_t* data, size_t size) {
    // head (2), command, length, data..., check byte, tail (2)
    if (size < 7) return {};
    const size_t whole = wholeFrameAt(data, size, 0);
    if (whole > 0) {
        // A frame of more than 255 data bytes carries two length bytes: its data begin one later.
        const size_t start = whole == size_t(data[3]) + 7 ? 4 : 5;
        return std::vector<uint8_t>(data + start, data + whole - 3);
    }
    const size_t claimed = data[3];
    size_t n = std::min(claimed, size - 7);
    if (!closesWhereClaimed(data, size, 0) && findMarker(data, size, 0, 0x55) == 0) {
        // The length byte runs past the frame: the data end where its first tail stands.
        const size_t tail = findMarker(data, size, 2, 0xAA);
        if (tail < size) n = std::min(n, tail + 2 >= 7 ? tail + 2 - 7 : 0);
    }
    return std::vector<uint8_t>(data + 4, data + 4 + n);
}

std::vector<uint8_t> ReplyJudge::answerRecord(const uint8_t* data, size_t size) {
    const size_t dataBytes = answerData(data, size).size();
    if (dataBytes > 255) return {};
    const size_t n = std::min(dataBytes + 4, size);
    return std::vector<uint8_t>(data, data + n);
}

ReplyJudge::Picked ReplyJudge::pick(const uint8_t* data, size_t size, const AnswerRule& rule) {
    struct Found {
        bool any = false;
        Span span{0, 0};
        void add(Span s) {
            span = any ? Span{std::min(span.begin, s.begin), std::max(span.end, s.end)} : s;
            any = true;
        }
    };
    // verdict: every error and no-support frame (the first decides); first, otherwise: the first
    // frame the rule takes first, and without one the first it takes otherwise.
    Found verdict, first, otherwise;
    Picked out;
    for (size_t p = 0; p < size;) {
        const size_t n = wholeFrameAt(data, size, p);
        if (n == 0) {
            ++p;
            continue;
        }
        const uint8_t code = data[p + 2];
        // Values are read where the data begin, never from a length byte.
        const bool longFrame = n != size_t(data[p + 3]) + 7;
        const size_t dataBytes = n - (longFrame ? 8 : 7);
        const Span span{p, p + n};
        if (code == kErrorCommand && dataBytes >= 1) {
            if (!verdict.any) {
                out.pick = Pick::ErrorFrame;
                out.status = data[p + (longFrame ? 5 : 4)];
            }
            verdict.add(span);
        } else if (code == 0x00 && !longFrame && dataBytes == 1) {
            if (!verdict.any) out.pick = Pick::NoSupport;
            verdict.add(span);
        } else if (longFrame && !rule.longAnswers()) {
            // Longer than any command of this rule reads: no answer.
        } else if (dataBytes < rule.minData()) {
            // Shorter than the command reads: its values would come from the check byte and tail.
        } else if (rule.takesFirst(code)) {
            if (!first.any) first.add(span);
        } else if (rule.takesOtherwise(code)) {
            if (!otherwise.any) otherwise.add(span);
        }
        p += n;
    }
    Found counted = first.any ? first : otherwise;
    if (!verdict.any && counted.any) out.pick = Pick::Answer;
    if (verdict.any) counted.add(verdict.span);
    out.span = counted.span;
    return out;
}

ReplyJudge::Picked ReplyJudge::copyAnswer(const uint8_t* data, size_t size, const AnswerRule& rule,
                                          unsigned char* reply, size_t capacity) {
    const Picked v = pick(data, size, rule);
    if (!reply) return v;
    std::fill(reply, reply + capacity, 0);
    if (v.pick != Pick::None) std::copy(data + v.span.begin, data + v.span.begin + std::min(v.span.end - v.span.begin, capacity), reply);
    return v;
}
