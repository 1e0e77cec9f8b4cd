// Frame splitting and reply judging over arbitrary received bytes: no read past the data, every
// frame found is whole and well formed, and splitting never loses or invents bytes.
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

    ReplyJudge::Verdict v = ReplyJudge::judge(exact.data(), exact.size());
    check(v.result == ReplyJudge::Ok || v.result == ReplyJudge::ErrorFrame || v.result == ReplyJudge::NoSupport);
    size_t last = 0;
    for (const auto& span : ReplyJudge::findFrames(exact.data(), exact.size())) {
        check(span.begin >= last && span.end <= exact.size() && span.end - span.begin >= 4);
        last = span.end;
    }

    // The answer a command takes: a span of whole frames inside the data, one of them deciding.
    const ReplyJudge::Picked picked = ReplyJudge::pick(exact.data(), exact.size(), {0x04, 0x62});
    if (picked.pick != ReplyJudge::Pick::None) {
        check(picked.span.begin + 7 <= picked.span.end && picked.span.end <= exact.size());
        check(wholeFrameAt(exact.data(), exact.size(), picked.span.begin) != 0);
    }

    FrameMap fromBuffer = splitFrameBuffer(exact.data(), static_cast<unsigned>(exact.size()), kHead, kTail);
    std::vector<uint8_t> rest = exact;
    FrameMap fromVector = splitFrames(&rest, kHead, kTail);
    size_t taken = 0;
    for (const auto& [command, frames] : fromVector) {
        for (const auto& f : frames) {
            check(f.size() >= 7 && f[2] == command && f.size() == size_t(f[3]) + 7);
            uint8_t x = 0;
            for (size_t i = 2; i + 3 < f.size(); ++i) x ^= f[i];
            check(f[f.size() - 3] == x && f[0] == 0x55 && f[1] == 0x55 && f.back() == 0xAA);
            taken += f.size();
        }
    }
    check(taken + rest.size() == exact.size());
    for (const auto& [command, frames] : fromBuffer) {
        for (const auto& f : frames) check(f.size() == size_t(f[3]) + 7);
    }
    return 0;
}
