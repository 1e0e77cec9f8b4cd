#include "src/printer/FrameSplitter.h"

#include <algorithm>

namespace {

enum class Match { Frame, NoFrame, Incomplete };

constexpr size_t kFrameOverhead = 7;  // head 2, command, length, check byte, tail 2

// Whether a complete frame starts at s; its length in *frameSize. Every index is checked
// against size from s on, so a frame cut at the end of the data is never read past.
Match matchAt(const uint8_t* d, size_t size, size_t s, const char head[2], const char tail[2], size_t* frameSize) {
    if (s + 1 >= size || d[s] != uint8_t(head[0]) || d[s + 1] != uint8_t(head[1])) return Match::NoFrame;
    if (s + 3 >= size) return Match::NoFrame;
    const size_t n = d[s + 3];
    if (s + n + kFrameOverhead > size) return Match::Incomplete;
    uint8_t check = 0;
    for (size_t i = s + 2; i < s + 4 + n; ++i) check ^= d[i];
    if (d[s + 4 + n] != check) return Match::NoFrame;
    if (d[s + 5 + n] != uint8_t(tail[0]) || d[s + 6 + n] != uint8_t(tail[1])) return Match::NoFrame;
    *frameSize = n + kFrameOverhead;
    return Match::Frame;
}

}  // namespace

size_t wholeFrameAt(const uint8_t* data, size_t size, size_t at) {
    static const char kHead[2] = {0x55, 0x55};
    static const char kTail[2] = {char(0xAA), char(0xAA)};
    size_t frameSize = 0;
    if (!data) return 0;
    if (matchAt(data, size, at, kHead, kTail, &frameSize) == Match::Frame) return frameSize;
    // A frame of more than 255 data bytes carries its length in two bytes, big-endian.
    if (at + 5 > size) return 0;
    const size_t n = size_t(data[at + 3]) << 8 | data[at + 4];
    if (n <= 255 || at + n + kFrameOverhead + 1 > size) return 0;
    uint8_t check = 0;
    for (size_t i = at + 2; i < at + 5 + n; ++i) check ^= data[i];
    const size_t end = at + 5 + n;
    if (data[end] != check || data[end + 1] != 0xAA || data[end + 2] != 0xAA) return 0;
    return n + kFrameOverhead + 1;
}

std::optional<std::vector<uint8_t>> takeNextFrame(std::vector<uint8_t>* data, const char head[2], const char tail[2],
                                                  size_t maxData) {
    if (!data) return std::nullopt;
    const uint8_t* d = data->data();
    const size_t size = data->size();
    // Bytes from `keep` on stay: a head that may still grow into a frame. It must not hide a
    // complete frame after it, or a stray head byte before a report would hold the report back
    // until bytes enough for the longest frame had come.
    size_t keep = size;
    for (size_t p = 0; p < size; ++p) {
        if (d[p] != uint8_t(head[0]) || (p + 1 < size && d[p + 1] != uint8_t(head[1]))) continue;
        if (p + 4 > size) {  // a head whose length has not arrived yet
            keep = std::min(keep, p);
            continue;
        }
        if (d[p + 3] > maxData) continue;
        size_t frameSize = 0;
        const Match m = matchAt(d, size, p, head, tail, &frameSize);
        if (m == Match::Incomplete) keep = std::min(keep, p);
        if (m != Match::Frame) continue;
        const auto at = [&](size_t i) { return data->begin() + static_cast<std::ptrdiff_t>(i); };
        std::vector<uint8_t> frame(at(p), at(p + frameSize));
        data->erase(at(p), at(p + frameSize));
        data->erase(data->begin(), at(std::min(keep, p)));
        return frame;
    }
    data->erase(data->begin(), data->begin() + static_cast<std::ptrdiff_t>(keep));
    return std::nullopt;
}

std::string hexDump(const uint8_t* buffer, unsigned length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 6 + 1);
    for (unsigned i = 0; buffer && i < length; ++i) {
        out += "0x";
        out += kDigits[buffer[i] >> 4];
        out += kDigits[buffer[i] & 15];
        out += ", ";
    }
    out += '\n';
    return out;
}
