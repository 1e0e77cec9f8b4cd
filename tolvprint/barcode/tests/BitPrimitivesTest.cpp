// Bit-string primitives, canvas clipping.
#include <gtest/gtest.h>

#include <vector>

#include "BitCanvas.h"
#include "BitCursor.h"
#include "BitTables.h"

namespace tolv::barcode::test {
namespace {

TEST(BitPrimitives, WriteBitsAtAnyAlignment) {
    uint8_t buf[8] = {};
    BitCursor c(buf, 3);
    c.writeBits(12, 0xABC);
    EXPECT_EQ(c.pos, 15u);
    EXPECT_EQ(buf[0], 0x15);  // 000 10101
    EXPECT_EQ(buf[1], 0x78);  // 0111100 0
    c.writeBits(0, 1);        // outside 1..32: nothing
    c.writeBits(33, 1);
    EXPECT_EQ(c.pos, 15u);
    // Ten ones from bit 15 cover the last bit of byte 1, all of byte 2 and the top bit of byte 3.
    c.setBitRun(10);
    EXPECT_EQ(buf[1], 0x79);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(buf[3], 0x80);
    // Clearing moves the position as well, from 25 to 28.
    c.clearBitRun(3);
    EXPECT_EQ(c.pos, 28u);
}

TEST(BitPrimitives, CopyScaledReverseCount) {
    uint8_t src[1] = {0xA0};  // 101
    BitString s{3, src};
    uint8_t out[2] = {};
    BitCursor c(out, 1);
    // Three source bits, each three dots wide, give nine dots from bit 1, so the last two fall
    // into the second byte.
    c.copyBitsScaled(s, 0, 3);  // 111000111
    EXPECT_EQ(out[0], 0x71);
    EXPECT_EQ(out[1], 0xC0);
    uint8_t r[1] = {0xC0};  // 11 0
    BitString rs{3, r};
    reverseBitString(rs);
    EXPECT_EQ(r[0], 0x60);  // 011
    // Only the first 4 bits are counted, although all 8 are set.
    EXPECT_EQ(BitTables::countSetBits(4, 0xFF), 4);
    EXPECT_EQ(BitTables::countSetBits(32, 0xFFFFFFFF), 32);
    EXPECT_EQ(BitTables::kReverse[0x01], 0x80);
}

// Reversal by byte table against reversal bit by bit, for strings that end anywhere in a byte.
TEST(BitPrimitives, ReverseMatchesBitByBitAtEveryLength) {
    // 40 bits fill the five bytes, so strings end at every bit offset within a byte.
    for (uint32_t count = 1; count <= 40; ++count) {
        uint8_t bytes[5];
        // Adding count gives each length different data.
        for (uint32_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(0x9D * (i + 1) + count);
        // This view shares bytes with the string being reversed. The expected bits must be
        // collected before the reversal, and before.bit reads the reversed data afterwards.
        const BitString before{count, bytes};
        std::vector<bool> expected;
        // Testing before the decrement lets the unsigned index reach 0 and stop there.
        for (uint32_t i = count; i-- > 0;) expected.push_back(before.bit(i));
        reverseBitString(BitString{count, bytes});
        for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(before.bit(i), expected[i]) << "count " << count << " bit " << i;
    }
}

TEST(BitPrimitives, ClipRowSpan) {
    uint8_t bits[16] = {};
    BitCanvas canvas(bits, 20, 2, 4);
    // Units of 3 dots start at -5, -2, 1 and 4; only dot 0 of the second is visible, hence a lead
    // of 1.
    ClipSpan a = canvas.clipRowSpan(-5, 4, 3);  // dots -5..6: unit 1 partly (1 dot), units 2..3 whole
    EXPECT_TRUE(a.visible);
    EXPECT_EQ(a.lead, 1);
    EXPECT_EQ(a.firstUnit, 2u);
    EXPECT_EQ(a.wholeUnits, 2u);
    EXPECT_EQ(a.trail, 0);
    // Unit 1 starts at column 20, just past the right edge, so it leaves no partial trail.
    ClipSpan b = canvas.clipRowSpan(18, 2, 2);  // dots 18..21: unit 0 whole, unit 1 clipped
    EXPECT_EQ(b.wholeUnits, 1u);
    EXPECT_EQ(b.trail, 0);
    EXPECT_EQ(b.bitOffset, 18u);
    EXPECT_FALSE(canvas.clipRowSpan(20, 2, 2).visible);
    // Dots -4 to -1 end just before column 0.
    EXPECT_FALSE(canvas.clipRowSpan(-4, 2, 2).visible);
}

}  // namespace
}  // namespace tolv::barcode::test
