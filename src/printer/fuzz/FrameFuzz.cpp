// Frame taking and reply judging over arbitrary received bytes: no read past the data, every
// frame taken is whole and well formed, and taking never invents bytes.
#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "src/printer/FrameSplitter.h"
#include "src/printer/ReplyJudge.h"

namespace {
const char kHead[2] = {0x55, 0x55};
const char kTail[2] = {char(0xAA), char(0xAA)};

void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> exact(data, data + size);  // heap copy of exactly size bytes

    // The answer a command takes: a span of whole frames inside the data, one of them deciding;
    // under a named rule and under an open one (the echo and next code first, a few refused).
    const ReplyJudge::Picked picked = ReplyJudge::pick(exact.data(), exact.size(), {0x04, 0x62});
    std::bitset<256> first, refused;
    first.set(0x21).set(0x22);
    refused.set(0x24).set(0xD3).set(0xE0);
    const ReplyJudge::Picked open = ReplyJudge::pick(exact.data(), exact.size(), AnswerRule::open(first, refused));
    for (const ReplyJudge::Picked& p : {picked, open}) {
        if (p.pick == ReplyJudge::Pick::None) continue;
        check(p.span.begin + 7 <= p.span.end && p.span.end <= exact.size());
        check(wholeFrameAt(exact.data(), exact.size(), p.span.begin) != 0);
    }

    // The copy a command reads holds that span from index 0 and zeroes after it.
    unsigned char reply[64];
    const ReplyJudge::Picked copied = ReplyJudge::copyAnswer(exact.data(), exact.size(), {0x04, 0x62}, reply, sizeof reply);
    check(copied.pick == picked.pick && copied.span.begin == picked.span.begin && copied.span.end == picked.span.end);
    if (copied.pick != ReplyJudge::Pick::None) {
        const size_t n = std::min(copied.span.end - copied.span.begin, sizeof reply);
        check(std::equal(reply, reply + n, exact.begin() + static_cast<std::ptrdiff_t>(copied.span.begin)));
        check(std::all_of(reply + n, reply + sizeof reply, [](unsigned char b) { return b == 0; }));
    }

    // Frames taken one by one come out whole, and no byte is invented: what was taken and what is
    // left fit in the data. The first one stood whole in the data (later ones may join bytes
    // around a frame taken out before them, as on the line).
    std::vector<uint8_t> rest = exact;
    size_t taken = 0;
    while (auto f = takeNextFrame(&rest, kHead, kTail)) {
        check(f->size() >= 7 && f->size() == size_t((*f)[3]) + 7);
        uint8_t x = 0;
        for (size_t i = 2; i + 3 < f->size(); ++i) x ^= (*f)[i];
        check((*f)[f->size() - 3] == x && (*f)[0] == 0x55 && (*f)[1] == 0x55 && f->back() == 0xAA);
        if (taken == 0) check(std::search(exact.begin(), exact.end(), f->begin(), f->end()) != exact.end());
        taken += f->size();
    }
    check(taken + rest.size() <= exact.size());
    return 0;
}
