#include <gtest/gtest.h>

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

// The judge pairs every head with the first tail after it and lets the first error or
// no-support frame decide.
TEST(ReplyJudgeTest, FramesAndVerdicts) {
    struct Case {
        const char* name;
        Bytes data;
        ReplyJudge::Result result;
        uint8_t status;
        size_t frames;
    } cases[] = {
        {"one good frame", {0x55, 0x55, 0xC2, 0x01, 0x01, 0xC2, 0xAA, 0xAA}, ReplyJudge::Ok, 0, 1},
        {"error frame, status 3", {0x55, 0x55, 0xDB, 0x01, 0x03, 0xD9, 0xAA, 0xAA}, ReplyJudge::ErrorFrame, 3, 1},
        {"no-support", {0x55, 0x55, 0x00, 0x01, 0x00, 0x01, 0xAA, 0xAA}, ReplyJudge::NoSupport, 0, 1},
        {"stale error in front of a good reply",
         {0x55, 0x55, 0xDB, 0x01, 0x02, 0xD8, 0xAA, 0xAA, 0x55, 0x55, 0xC2, 0x01, 0x01, 0xC2, 0xAA, 0xAA},
         ReplyJudge::ErrorFrame, 2, 2},
        {"no-support before error: first wins",
         {0x55, 0x55, 0x00, 0x01, 0x00, 0x01, 0xAA, 0xAA, 0x55, 0x55, 0xDB, 0x01, 0x02, 0xD8, 0xAA, 0xAA},
         ReplyJudge::NoSupport, 0, 2},
        {"bytes around the frame", {0x00, 0x03, 0x55, 0x55, 0xDB, 0x01, 0x07, 0xDD, 0xAA, 0xAA, 0x13},
         ReplyJudge::ErrorFrame, 7, 1},
        {"error frame cut before its status", {0x55, 0x55, 0xDB, 0xAA, 0xAA}, ReplyJudge::ErrorFrame, 0xAA, 1},
        {"shortest span", {0x55, 0x55, 0xAA, 0xAA}, ReplyJudge::Ok, 0, 1},
        {"head without tail", {0x55, 0x55, 0xDB, 0x01, 0x03}, ReplyJudge::Ok, 0, 0},
        {"markers across byte borders", {0x05, 0x55, 0x50, 0xAA, 0xAA}, ReplyJudge::Ok, 0, 0},
        {"empty", {}, ReplyJudge::Ok, 0, 0},
    };
    for (const auto& c : cases) {
        ReplyJudge::Verdict v = ReplyJudge::judge(c.data.data(), c.data.size());
        EXPECT_EQ(v.result, c.result) << c.name;
        EXPECT_EQ(v.status, c.status) << c.name;
        EXPECT_EQ(ReplyJudge::findFrames(c.data.data(), c.data.size()).size(), c.frames) << c.name;
    }
}

// Where the answer starts: a head whose frame does not close where its length says gives way to
// a whole frame behind it (noise ending in a head, read with the answer), never to a frame
// after the first tail.
TEST(ReplyJudgeTest, AnswerHeadSkipsAnUnfinishedHead) {
    struct Case {
        const char* name;
        Bytes data;
        size_t head;
    } const cases[] = {
        {"answer alone", {0x55, 0x55, 0xE4, 0x01, 0x01, 0xE4, 0xAA, 0xAA}, 0},
        {"noise ending in a head, then the answer (seen with a printer sending noise)",
         {0x55, 0x13, 0xAA, 0x00, 0x55, 0x55, 0xE0, 0x55, 0x55, 0xE4, 0x01, 0x01, 0xE4, 0xAA, 0xAA}, 7},
        {"bytes before the answer", {0x00, 0x13, 0x55, 0x55, 0xE4, 0x01, 0x01, 0xE4, 0xAA, 0xAA}, 2},
        {"length not matching and nothing better: the first head",
         {0x55, 0x55, 0x62, 0x09, 1, 2, 0x00, 0xAA, 0xAA}, 0},
        {"a whole frame after the first tail is not the answer",
         {0x55, 0x55, 0x62, 0x09, 1, 2, 0x00, 0xAA, 0xAA, 0x55, 0x55, 0x63, 0x01, 9, 0x00, 0xAA, 0xAA}, 0},
        {"stale error before the answer keeps its place",
         {0x55, 0x55, 0xDB, 0x01, 0x02, 0xD8, 0xAA, 0xAA, 0x55, 0x55, 0xC2, 0x01, 0x01, 0xC2, 0xAA, 0xAA}, 0},
        {"no head", {0x00, 0xAA, 0xAA}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyJudge::answerHead(c.data.data(), c.data.size()), c.head) << c.name;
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
        {"shorter than a frame", {0x55, 0x55, 0x62}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyJudge::answerData(c.data.data(), c.data.size()), c.expected);
        const Bytes record = ReplyJudge::answerRecord(c.data.data(), c.data.size());
        EXPECT_EQ(record.size(), std::min(c.expected.size() + 4, c.data.size()));
        if (record.size() >= 4) {
            EXPECT_EQ(Bytes(record.begin() + 4, record.end()), c.expected);
        }
    }
}
