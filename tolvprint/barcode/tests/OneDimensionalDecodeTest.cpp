// Every one-dimensional symbol is rendered as the drawing library renders it and read back by
// two independent decoders (zxing-cpp and zbar).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Decoders.h"
#include "TestOwner.h"

namespace tolv::barcode::test {
namespace {

// Proves the one-dimensional symbols by reading them back: data goes through render1D, the canvas
// becomes a grey image, and decoders must return the expected content. The table test also
// compares the type code the engine records, since a fallback to Code 128 would decode to the same
// text and pass unnoticed. zxing reads each non-empty row, zbar those it has the features for. A
// second test turns nine symbologies through four orientations with a text zone and asks zxing
// alone.
struct DecodeCase {
    int typeCode;
    // Built from string literals, so a zero byte would end the data early. A literal is split
    // after an escape, as in "ab\x01" "cd", because \x would swallow c and d as further hex
    // digits.
    std::string data;
    int encodedType;         // type code the engine records
    const char* zxingFormat;
    std::string expected;    // content both decoders must return
    bool zbarReads;          // false where zbar does not implement the feature (noted)
    const char* why;
};

// Five bytes above 127 in a row, which the rows below join with plain text to enter and leave the
// FNC4 latch. It must stay above kDecodeCases: both are built at start-up in the order they are
// written, and the table reads it.
const std::string kLatched5 = "\xC8\xC9\xCA\xCB\xCC";

const DecodeCase kDecodeCases[] = {
    // Interleaved 2 of 5
    {25, "123456", 25, "ITF", "123456", true, "even digit count"},
    {25, "0123456789", 25, "ITF", "0123456789", true, "all digits"},
    {25, "12345", 28, "Code128", "12345", true, "odd count falls back to Code 128"},
    // Codabar (start and stop letters are part of the content)
    {26, "A1234B", 26, "Codabar", "A1234B", true, "plain"},
    {26, "a40156b", 26, "Codabar", "A40156B", true, "lower-case start/stop are upper-cased"},
    {26, "C-$:/.+D", 26, "Codabar", "C-$:/.+D", true, "every punctuation character"},
    {26, "A123", 28, "Code128", "A123", true, "last character not A..D: Code 128"},
    // Code 39
    {24, "CODE39", 24, "Code39", "CODE39", true, "plain"},
    {24, "*ABC*", 24, "Code39", "ABC", true, "asterisks removed from the data"},
    {24, "HELLO WORLD-. $/+%", 24, "Code39", "HELLO WORLD-. $/+%", true, "all punctuation"},
    {24, "abc", 28, "Code128", "abc", true, "lower case is not Code 39: Code 128"},
    // Code 93 with C and K check characters
    {27, "CODE93", 27, "Code93", "CODE93", true, "plain"},
    {27, "TEST93", 27, "Code93", "TEST93", true, "decoders check C and K"},
    {27, "Hello, World!", 27, "Code93", "Hello, World!", true, "full ASCII shifts"},
    {27, "a\x01~\x7f", 27, "Code93", "a\x01~\x7f", true, "control and high ASCII"},
    {27, "A", 28, "Code128", "A", true, "single character: Code 128"},
    // Code 128
    {28, "123456", 28, "Code128", "123456", true, "set C only"},
    {28, "12345", 28, "Code128", "12345", true, "C then CODE B"},
    {28, "Hello World", 28, "Code128", "Hello World", true, "set B"},
    {28, "ABC\x01\x02\x03", 28, "Code128", "ABC\x01\x02\x03", true, "set A controls"},
    {28, "ab\x01" "cd", 28, "Code128", "ab\x01" "cd", true, "SHIFT to A inside B"},
    {28, "a\x01" "a", 28, "Code128", "a\x01" "a", true, "shift then single B byte"},
    {28, "\x01" "a\x01", 28, "Code128", "\x01" "a\x01", true, "shift to B inside A"},
    {28, "AB12345678cd", 28, "Code128", "AB12345678cd", true, "digit run in the middle"},
    {28, "X1234567Y", 28, "Code128", "X1234567Y", true, "odd digit run in the middle"},
    {28, "ab\xE9" "cd", 28, "Code128", "ab\xE9" "cd", false, "single FNC4"},
    {28, kLatched5, 28, "Code128", kLatched5, false, "FNC4 latch"},
    {28, "ab\x80\x81\x82", 28, "Code128", "ab\x80\x81\x82", false, "latch at the end, set A extended"},
    {28, kLatched5 + "ab" + kLatched5, 28, "Code128", kLatched5 + "ab" + kLatched5, false, "ordinary inside latch"},
    {28, kLatched5 + "12345678AB", 28, "Code128", kLatched5 + "12345678AB", false, "latch ends across set C"},
    {28, kLatched5 + "a\xE9" "bcdefg", 28, "Code128", kLatched5 + "a\xE9" "bcdefg", false,
     "extended byte after ordinary-in-latch"},
    {20, "", 28, "Code128", "", false, "empty EAN: Code 128 start C, check, stop"},
};

// Holds no state: a test body makes its own TestOwner, so rows do not depend on their order.
class OneDimensionalDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(OneDimensionalDecode, BothDecodersReadTheData) {
    const DecodeCase& c = GetParam();
    TestOwner owner;
    Rendered1D r = render1D(owner, c.typeCode, c.data);
    ASSERT_EQ(r.encodeResult, 0);
    ASSERT_EQ(r.renderResult, 0);
    EXPECT_EQ(r.fields.typeCode, c.encodedType);
    if (c.expected.empty()) return;  // nothing a decoder would report
    GreyImage img = GreyImage::fromBits(r.canvas.data(), r.width, r.height, r.stride, 40);
    Decoded z = decodeZxing(img, c.zxingFormat);
    EXPECT_TRUE(z.ok) << c.why;
    EXPECT_EQ(z.bytes, c.expected) << c.why;
    // Rows with bytes above 127 end here, checked by zxing alone.
    if (!c.zbarReads) return;
    std::vector<Decoded> zb = decodeZbar(img);
    // Exactly one symbol: a stray second reading in the bars is a failure too, and zb[0] is not
    // touched on an empty list.
    ASSERT_EQ(zb.size(), 1u) << c.why;
    EXPECT_EQ(zb[0].bytes, c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Table, OneDimensionalDecode, ::testing::ValuesIn(kDecodeCases));

// Each symbology in the four orientations, with a text zone, read by zxing (which tries rotations).
struct OrientationCase {
    int typeCode;
    // Serves as input and as expected content, so a row must hold data that decodes to itself:
    // check digits included, an even count for type 25.
    const char* data;
    const char* zxingFormat;
};
// Type codes 20 to 28, one row apiece.
const OrientationCase kOrientationCases[] = {
    {25, "12345678", "ITF"},         {26, "A123456B", "Codabar"},         {24, "ROTATE", "Code39"},
    {27, "ROTATE93", "Code93"},      {28, "Rotate 128", "Code128"},       {22, "5901234123457", "EAN13"},
    {23, "96385074", "EAN8"},        {20, "036000291452", "UPCA"},        {21, "04252614", "UPCE"},
};

TEST(OneDimensionalOrientation, AllFourTurnsDecode) {
    for (const OrientationCase& c : kOrientationCases) {
        for (int turns = 0; turns < 4; ++turns) {
            TestOwner owner;
            // Asks for a text zone, so the decoder has to find the bars next to printed text in
            // each turn.
            owner.settings.barcodeTextHeight = 12;
            Rendered1D r = render1D(owner, c.typeCode, c.data, turns);
            // A fatal failure ends the test for the remaining turns and rows as well, since they
            // share one body.
            ASSERT_EQ(r.encodeResult, 0);
            ASSERT_EQ(r.renderResult, 0);
            EXPECT_EQ(r.fields.orientation, turns);
            GreyImage img = GreyImage::fromBits(r.canvas.data(), r.width, r.height, r.stride, 40);
            // Being set is enough, even to an empty value. Type 25 at three turns is written as
            // /tmp/bc_25_3.pgm, so a full run leaves 36 images.
            if (std::getenv("TOLV_BARCODE_DUMP"))
                img.savePgm(std::string("/tmp/bc_") + std::to_string(c.typeCode) + "_" + std::to_string(turns) + ".pgm");
            Decoded z = decodeZxing(img, c.zxingFormat);
            EXPECT_TRUE(z.ok) << c.data << " turns " << turns;
            EXPECT_EQ(z.bytes, c.data) << c.data << " turns " << turns;
        }
    }
}

}  // namespace
}  // namespace tolv::barcode::test
