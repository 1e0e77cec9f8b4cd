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
    const size_t n = std::min(answerData(data, size).size() + 4, size);
    return std::vector<uint8_t>(data, data + n);
}

ReplyJudge::Picked ReplyJudge::pick(const uint8_t* data, size_t size, const AnswerCodes& codes) {
    Picked out;
    bool decided = false;
    for (size_t p = 0; p < size;) {
        const size_t n = wholeFrameAt(data, size, p);
        if (n == 0) {
            ++p;
            continue;
        }
        const uint8_t code = data[p + 2];
        const uint8_t length = data[p + 3];
        Pick kind = Pick::None;
        if (code == kErrorCommand && length >= 1)
            kind = Pick::ErrorFrame;
        else if (code == 0x00 && length == 1)
            kind = Pick::NoSupport;
        else if (codes.has(code))
            kind = Pick::Answer;
        if (kind != Pick::None) {
            if (out.pick == Pick::None) out.span.begin = p;
            out.span.end = p + n;
            if (!decided && kind != Pick::Answer) {
                out.pick = kind;
                out.status = kind == Pick::ErrorFrame ? data[p + 4] : 0;
                decided = true;
            } else if (out.pick == Pick::None) {
                out.pick = kind;
            }
        }
        p += n;
    }
    return out;
}

ReplyJudge::Picked ReplyJudge::copyAnswer(const uint8_t* data, size_t size, const AnswerCodes& codes,
                                          unsigned char* reply, size_t capacity) {
    const Picked v = pick(data, size, codes);
    if (!reply) return v;
    std::fill(reply, reply + capacity, 0);
    if (v.pick != Pick::None) std::copy(data + v.span.begin, data + v.span.begin + std::min(v.span.end - v.span.begin, capacity), reply);
    return v;
}
