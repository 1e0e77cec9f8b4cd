#include <gtest/gtest.h>

#include <algorithm>

#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"

using Bytes = std::vector<uint8_t>;

namespace {

Bytes counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

struct FrameVector {
    const char* source;
    uint16_t word;
    Bytes data;
    Bytes head;   // expected bytes from the start up to the data
    uint8_t check;
};

}  // namespace

// Frames as the printers take them; the check byte is the XOR of command, length and data.
TEST(FrameBuilder, Vectors) {
    const FrameVector vectors[] = {
        {"connect command 0xC1 with 01, answered 0xC2", 0x01C1, {0x01}, {0x55, 0x55, 0xC1, 0x01}, 0xC1},
        {"RFID probe: the nominal length 03 of the word never reaches the wire", 0x03DC, {0x03},
         {0x55, 0x55, 0xDC, 0x01}, 0xDC ^ 0x01 ^ 0x03},
        {"basic-information query type 8", 0x0140, {0x08}, {0x55, 0x55, 0x40, 0x01}, 0x49},
        {"command without data", 0x0003, {}, {0x55, 0x55, 0x03, 0x00}, 0x03},
        {"255 data bytes: the last one-byte length", 0x0085, counting(255), {0x55, 0x55, 0x85, 0xFF}, 0x85 ^ 0xFF},
        {"256 data bytes: two length bytes 01 00", 0x0085, counting(256), {0x55, 0x55, 0x85, 0x01, 0x00},
         0x85 ^ 0x01 ^ 0x00},
        {"300 data bytes: length 01 2C inside the check byte", 0x0085, Bytes(300, 0x00),
         {0x55, 0x55, 0x85, 0x01, 0x2C}, 0x85 ^ 0x01 ^ 0x2C},
        {"1016 data bytes: the largest frame that fits 1024 bytes, 03 F8", 0x0085, Bytes(1016, 0x00),
         {0x55, 0x55, 0x85, 0x03, 0xF8}, 0x85 ^ 0x03 ^ 0xF8},
    };
    for (const auto& v : vectors) {
        Bytes expected = v.head;
        expected.insert(expected.end(), v.data.begin(), v.data.end());
        uint8_t check = v.check;
        if (v.data.size() == 255 || v.data.size() == 256) {  // counting data: fold it in
            for (uint8_t b : v.data) check ^= b;
        }
        expected.insert(expected.end(), {check, 0xAA, 0xAA});
        Bytes out = {0x99};  // replaced, not appended to
        Bytes& same = cPrinter::buildPacket(out, &v.word, v.data.data(), static_cast<int>(v.data.size()));
        EXPECT_EQ(&same, &out) << v.source;
        EXPECT_EQ(out, expected) << v.source;
        EXPECT_LE(out.size(), cPrinter::kMaxFrameSize) << v.source;
    }
    EXPECT_EQ(cPrinter::xorCheckByte({}), 0);
    EXPECT_EQ(cPrinter::xorCheckByte({0xC1, 0x01, 0x01}), 0xC1);
}

// What answers a command: whole frames only. The first error or no-support frame decides, else
// the first frame of the command's own codes; noise, cut frames, frames with a wrong check byte
// and whole frames of other commands are no answer. The span runs from the first frame that
// counts to the end of the last.
TEST(ReplyJudgeTest, PickTakesWholeFramesOfItsCommand) {
    using P = ReplyJudge::Pick;
    const Bytes c2 = {0x55, 0x55, 0xC2, 0x01, 0x01, 0xC2, 0xAA, 0xAA};
    const Bytes e4 = {0x55, 0x55, 0xE4, 0x01, 0x01, 0xE4, 0xAA, 0xAA};
    const Bytes error2 = {0x55, 0x55, 0xDB, 0x01, 0x02, 0xD8, 0xAA, 0xAA};
    const Bytes noSupport = {0x55, 0x55, 0x00, 0x01, 0x00, 0x01, 0xAA, 0xAA};
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* name;
        Bytes data;
        P pick;
        uint8_t status;
        ReplyJudge::Span span;
    } const cases[] = {
        {"one good frame", c2, P::Answer, 0, {0, 8}},
        {"error frame, status 3", {0x55, 0x55, 0xDB, 0x01, 0x03, 0xD9, 0xAA, 0xAA}, P::ErrorFrame, 3, {0, 8}},
        {"no-support", noSupport, P::NoSupport, 0, {0, 8}},
        {"stale error in front of a good reply", join({error2, c2}), P::ErrorFrame, 2, {0, 16}},
        {"no-support before error: first wins", join({noSupport, error2}), P::NoSupport, 0, {0, 16}},
        {"bytes around the frame", {0x00, 0x03, 0x55, 0x55, 0xDB, 0x01, 0x07, 0xDD, 0xAA, 0xAA, 0x13}, P::ErrorFrame, 7,
         {2, 10}},
        {"noise ending in a head, then the answer (seen with a printer sending noise)",
         join({{0x55, 0x13, 0xAA, 0x00, 0x55, 0x55, 0xE0}, e4}), P::Answer, 0, {7, 15}},
        {"bytes before the answer", join({{0x00, 0x13}, e4}), P::Answer, 0, {2, 10}},
        {"a whole frame of another command (a late answer) is no answer, the own one after it is",
         join({{0x55, 0x55, 0xC3, 0x00, 0xC3, 0xAA, 0xAA}, c2}), P::Answer, 0, {7, 15}},
        {"a wrong check byte is no answer", {0x55, 0x55, 0xC2, 0x01, 0x01, 0x00, 0xAA, 0xAA}, P::None, 0, {0, 0}},
        {"a length past its tail is no answer", {0x55, 0x55, 0xC2, 0x09, 1, 2, 0x00, 0xAA, 0xAA}, P::None, 0, {0, 0}},
        {"an error frame cut before its status", {0x55, 0x55, 0xDB, 0xAA, 0xAA}, P::None, 0, {0, 0}},
        {"head and tail only", {0x55, 0x55, 0xAA, 0xAA}, P::None, 0, {0, 0}},
        {"head without tail", {0x55, 0x55, 0xDB, 0x01, 0x03}, P::None, 0, {0, 0}},
        {"markers across byte borders", {0x05, 0x55, 0x50, 0xAA, 0xAA}, P::None, 0, {0, 0}},
        {"empty", {}, P::None, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyJudge::Picked got = ReplyJudge::pick(c.data.data(), c.data.size(), {0xC2, 0xE4});
        EXPECT_EQ(got.pick, c.pick);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.span.begin, c.span.begin);
        EXPECT_EQ(got.span.end, c.span.end);
        // The copy holds the span from index 0 and nothing else.
        unsigned char reply[32];
        std::fill(std::begin(reply), std::end(reply), 0x99);
        ReplyJudge::copyAnswer(c.data.data(), c.data.size(), {0xC2, 0xE4}, reply, sizeof reply);
        Bytes expected(sizeof reply, 0);
        std::copy(c.data.begin() + static_cast<std::ptrdiff_t>(c.span.begin),
                  c.data.begin() + static_cast<std::ptrdiff_t>(c.span.end), expected.begin());
        EXPECT_EQ(Bytes(std::begin(reply), std::end(reply)), expected);
    }
}

// The data of the answer at the start of a zeroed reply buffer: never past the answer's own frame,
// whatever its length byte claims, and data bytes that look like a tail are kept.
TEST(ReplyJudgeTest, AnswerDataStaysInsideItsFrame) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes expected;
    } const cases[] = {
        {"three data bytes", {0x55, 0x55, 0x62, 0x03, 1, 2, 3, 0x00, 0xAA, 0xAA, 0, 0}, {1, 2, 3}},
        {"AA AA inside the data", {0x55, 0x55, 0x62, 0x04, 0xAA, 0xAA, 5, 6, 0x00, 0xAA, 0xAA, 0}, {0xAA, 0xAA, 5, 6}},
        {"length past the frame, a second frame behind it",
         {0x55, 0x55, 0x62, 0x09, 1, 2, 0x00, 0xAA, 0xAA, 0x55, 0x55, 0x63, 0x01, 9, 0x00, 0xAA, 0xAA, 0},
         {1, 2}},
        {"length past the buffer", {0x55, 0x55, 0x62, 0xFF, 1, 2, 3}, {}},
        {"no tail: the length byte, bounded by the buffer", {0x55, 0x55, 0x62, 0x02, 7, 8, 9, 0, 0, 0}, {7, 8}},
        {"silent printer", Bytes(16, 0), {}},
        // 300 data bytes: the length in two bytes (01 2C), the data from index 5.
        {"two length bytes", [] {
             Bytes data(300);
             for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
             Bytes f;
             const uint16_t word = 0x62;
             return cPrinter::buildPacket(f, &word, data.data(), 300);
         }(), [] {
             Bytes data(300);
             for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
             return data;
         }()},
        {"shorter than a frame", {0x55, 0x55, 0x62}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyJudge::answerData(c.data.data(), c.data.size()), c.expected);
        const Bytes record = ReplyJudge::answerRecord(c.data.data(), c.data.size());
        if (c.expected.size() > 255) {
            EXPECT_TRUE(record.empty());  // no record has room for two length bytes
            continue;
        }
        EXPECT_EQ(record.size(), std::min(c.expected.size() + 4, c.data.size()));
        if (record.size() >= 4) {
            EXPECT_EQ(Bytes(record.begin() + 4, record.end()), c.expected);
        }
    }
}
