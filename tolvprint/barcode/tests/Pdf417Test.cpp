// PDF417: segmentation, compaction, layout and error level, and every symbol read back by zxing-cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Decoders.h"
#include "Pdf417.h"
#include "Pdf417Compaction.h"
#include "Pdf417ErrorCorrection.h"
#include "Pdf417Segmenter.h"

namespace tolv::barcode::test {
namespace {

// Tests the PDF417 code in layers: splitting text into segments, turning segments into codewords,
// the error correction coefficients, and whole symbols read back by zxing. encode fills a
// parameter block and paints it; readBack turns the resulting bitmap into an image and decodes it;
// dataCodewords and segmentTypes call the inner stages without painting. The painter leaves a
// bitmap in the block, so a test that painted one calls pdf417Free when done. Refusals are
// reported through the error field.
struct Encoded {
    Pdf417Params p{};
    std::vector<uint16_t> data;  // data codewords after the length descriptor, before padding
    Encoded() = default;
    // p holds the pointer to a bitmap that pdf417Free releases; a copy would point to the same one
    // and could release it twice or read it afterwards.
    Encoded(const Encoded&) = delete;
};

void encode(Encoded& e, const std::string& text, uint32_t options = 0, int level = 0, int rows = 0,
            int columns = 0) {
    Pdf417::pdf417Init(&e.p);
    // No copy is made here: p.text points into the caller's string, often a temporary that lives
    // until the calling statement ends. Nothing may read p.text after that.
    e.p.text = text.data();
    e.p.textLength = static_cast<int16_t>(text.size());
    e.p.options = options;
    e.p.errorLevel = static_cast<int8_t>(level);
    e.p.codeRows = static_cast<uint16_t>(rows);
    e.p.codeColumns = static_cast<uint16_t>(columns);
    Pdf417::pdf417PaintCode(&e.p);
}

std::vector<uint16_t> dataCodewords(const std::string& text, uint32_t mode) {
    std::vector<Pdf417Segment> segs = Pdf417Segmenter::pdf417SplitSegments(
        reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), mode);
    // pdf417Assemble is not told the size of this array. 928 is the most codewords a PDF417 symbol
    // can have, so texts passed here must stay within that.
    uint16_t cw[928];
    int count = 0;
    EXPECT_TRUE(Pdf417Compaction::pdf417Assemble(reinterpret_cast<const uint8_t*>(text.data()), segs, cw, &count));
    return std::vector<uint16_t>(cw, cw + count);
}

// Writes one letter and one length per segment: 13 digits give N13, twelve 0xFF bytes B12.
std::string segmentTypes(const std::string& text, uint32_t mode) {
    std::string out;
    for (const Pdf417Segment& s : Pdf417Segmenter::pdf417SplitSegments(
             reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), mode))
        out += s.type + std::to_string(s.length());
    return out;
}

Decoded readBack(const Pdf417Params& p) {
    // Module 2 dots wide, code rows 3 modules high, as the drawing item scales it.
    GreyImage img = GreyImage::fromBits(p.bitmap, p.bitColumns, p.codeRows, static_cast<int>(p.rowBytes()), 20, 2,
                                        6, (p.options & Pdf417Params::kInvert) == 0);
    return decodeZxing(img, "PDF417");
}

// Exact codewords; the values follow ISO/IEC 15438 (text sub-mode tables, base-900 arithmetic).
struct CodewordCase {
    std::string text;
    uint32_t mode;
    std::string segments;
    std::vector<uint16_t> codewords;
    const char* why;
};
// For numeric rows a 1 is put before the digits: 11234567 = 13*810000 + 782*900 + 767, giving 13,
// 782, 767 after the latch 902. Twelve bytes are two groups of six, five codewords each; a 13th
// byte is left over and stands as itself, 255.
const std::vector<CodewordCase>& codewordCases() {
    static const std::vector<CodewordCase> k = {
        {"AB", 0, "T2", {1}, "upper pair 30*0+1"},
        {"Ab", 0, "T2", {27, 1 * 30 + 29}, "A, latch lower, b, pad 29"},
        {"1234567890123", 0, "N13", {902, 17, 110, 836, 811, 223}, "13 digits: one numeric segment (1 1234567890123 in base 900)"},
        {"1234567", 0, "N7", {902, 13, 782, 767}, "seven digits alone are numeric (11234567 in base 900)"},
        {"AB1234567CD", 0, "T11", {1, 28 * 30 + 1, 2 * 30 + 3, 4 * 30 + 5, 6 * 30 + 7, 28 * 30 + 2, 3 * 30 + 29},
         "seven digits inside text stay text"},
        {"1234567", 0x2000, "T7", {28 * 30 + 1, 2 * 30 + 3, 4 * 30 + 5, 6 * 30 + 7}, "text mode: digits text-compacted"},
        {std::string("A\x01" "BC", 4), 0, "T4", {0 * 30 + 29, 913, 1, 1 * 30 + 2}, "1-byte binary joins text 1 and 2"},
        {std::string(12, '\xFF'), 0, "B12", {924, 429, 11, 71, 222, 855, 429, 11, 71, 222, 855}, "12 bytes: 924 (2^48-1 in base 900)"},
        {std::string(13, '\xFF'), 0, "B13", {901, 429, 11, 71, 222, 855, 429, 11, 71, 222, 855, 255}, "13 bytes: 901"},
        {"ABC", 0x3000, "B3", {901, 65, 66, 67}, "binary mode"},
    };
    return k;
}

TEST(Pdf417, SegmentsAndCodewords) {
    for (const CodewordCase& c : codewordCases()) {
        EXPECT_EQ(segmentTypes(c.text, c.mode), c.segments) << c.why;
        EXPECT_EQ(dataCodewords(c.text, c.mode), c.codewords) << c.why;
    }
}

TEST(Pdf417, ErrorCorrectionCoefficientsMatchIsoTables) {
    // Level n has 2^(n+1) coefficients, so 512 entries are enough for level 8.
    uint16_t c[512];
    Pdf417ErrorCorrection::coefficients(0, c);
    // Level 0 is (x-3)(x-9) = x^2 - 12x + 27: c[0] is the constant term and c[1] is -12 modulo
    // 929, or 917.
    EXPECT_EQ(c[0], 27);
    EXPECT_EQ(c[1], 917);
    Pdf417ErrorCorrection::coefficients(1, c);
    EXPECT_EQ(c[0], 522);
    EXPECT_EQ(c[1], 568);
    EXPECT_EQ(c[2], 723);
    EXPECT_EQ(c[3], 809);
}

struct DecodeCase {
    std::string text;
    uint32_t options;
    int level, rows, columns;
    const char* why;
};

// Appends whole units until the length is reached, then cuts the surplus. The unit must not be
// empty when n is above 0, or the loop would not end.
std::string repeat(const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    s.resize(n);
    return s;
}

std::string allBytes(size_t n) {
    std::string s;
    // 37 is odd, so 256 bytes in a row hold each value once, zero included: 11, 48, 85 and so on,
    // wrapping at 256 (i = 7 gives 270, stored as 14).
    for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> k = {
        {"Hello, PDF417!", 0, 0, 0, 0, "text with mixed and punctuation"},
        {"abc DEF ghi ;<>@[\\]_`~!", 0, 0, 0, 0, "all sub-modes and punctuation latch"},
        {"Mixed: a1b2c3 #-.$/+%*=^&", 0, 0, 0, 0, "mixed sub-mode"},
        {"0123456789012345678901234567890123456789012345678901234567890", 0, 0, 0, 0, "numeric over 44 digits"},
        {"Invoice 12345678901234567 total 99.50 EUR", 0, 0, 0, 0, "numeric run inside text"},
        {std::string("Tab\tNew\nLine\rEnd", 16), 0, 0, 0, 0, "HT LF CR"},
        {std::string("caf\xE9 cr\xE8me", 11), 0, 0, 0, 0, "single bytes shifted with 913"},
        {allBytes(12), 0, 0, 0, 0, "binary multiple of 6 (924)"},
        {allBytes(100), 0, 0, 0, 0, "binary 901"},
        {"ABCDEF123", 0x3000, 0, 0, 0, "binary mode"},
        {"1234567890123456", 0x2000, 0, 0, 0, "text mode keeps digits as text"},
        {"LEVEL", Pdf417Params::kUseErrorLevel, 0, 0, 0, "level 0"},
        {"LEVEL", Pdf417Params::kUseErrorLevel, 8, 0, 0, "level 8"},
        {"FIXED COLUMNS", Pdf417Params::kFixedColumns, 0, 0, 5, "fixed columns"},
        {"FIXED ROWS", Pdf417Params::kFixedRows, 0, 20, 0, "fixed rows"},
        {"RECT", Pdf417Params::kFixedRectangle, 0, 10, 4, "fixed rectangle"},
        {"INVERTED", Pdf417Params::kInvert, 0, 0, 0, "inverted bitmap"},
        {"", 0, 0, 0, 0, "empty text"},
        {allBytes(500), 0, 0, 0, 0, "500 bytes"},
        {repeat("0123456789", 2000), 0, 0, 0, 0, "2000 digits"},
    };
    return k;
}

TEST(Pdf417, DecodeTable) {
    for (const DecodeCase& c : decodeCases()) {
        Encoded e;
        encode(e, c.text, c.options, c.level, c.rows, c.columns);
        ASSERT_EQ(e.p.error, 0) << c.why;
        ASSERT_NE(e.p.bitmap, nullptr) << c.why;
        // 69 modules are fixed in a row: start pattern 17, two row indicators of 17, stop pattern
        // 18. Five columns give 5*17+69 = 154.
        EXPECT_EQ(e.p.bitColumns, 17 * e.p.codeColumns + 69);
        // The count covers the full grid, so padding and error correction codewords are in it.
        EXPECT_EQ(e.p.codewordCount, e.p.codeRows * e.p.codeColumns);
        if (!c.text.empty()) {
            Decoded z = readBack(e.p);
            EXPECT_TRUE(z.ok) << c.why;
            EXPECT_TRUE(z.bytes == c.text) << c.why << " got " << z.bytes.size() << " bytes";
        }
        Pdf417::pdf417Free(&e.p);
        // The pointer is cleared as well, so the block shows that it no longer has a bitmap.
        EXPECT_EQ(e.p.bitmap, nullptr);
    }
}

TEST(Pdf417, LayoutAndLevel) {
    Encoded e;
    encode(e, "LEVEL", Pdf417Params::kUseErrorLevel, 8);
    EXPECT_EQ(e.p.errorLevel, 8);
    Pdf417::pdf417Free(&e.p);
    Encoded f;
    encode(f, "COLS", Pdf417Params::kFixedColumns, 0, 0, 5);
    EXPECT_EQ(f.p.codeColumns, 5);
    EXPECT_EQ(f.p.codeRows, 3);
    Pdf417::pdf417Free(&f.p);
    // Fixed rectangle 40 x 30 is reduced to 32 rows x 29 columns.
    Encoded g;
    encode(g, "RECT", Pdf417Params::kFixedRectangle, 0, 40, 30);
    EXPECT_EQ(g.p.codeRows, 32);
    // 1200 places exceed the 928 a symbol may have; 32*29 is exactly 928.
    EXPECT_EQ(g.p.codeColumns, 29);
    EXPECT_EQ(g.p.errorLevel, 8);  // the spare room goes to error correction
    Decoded z = readBack(g.p);
    EXPECT_EQ(z.bytes, "RECT");
    Pdf417::pdf417Free(&g.p);
}

TEST(Pdf417, InvertedIsTheComplement) {
    Encoded a;
    Encoded b;
    encode(a, "SAME");
    encode(b, "SAME", Pdf417Params::kInvert);
    ASSERT_EQ(a.p.bitmapLength, b.p.bitmapLength);
    // ~ works on int and would yield a negative number, so the result is cut back to a byte. Whole
    // bytes are compared, with any spare bits at the row ends.
    for (uint32_t i = 0; i < a.p.bitmapLength; ++i) EXPECT_EQ(a.p.bitmap[i], static_cast<uint8_t>(~b.p.bitmap[i]));
    Pdf417::pdf417Free(&a.p);
    Pdf417::pdf417Free(&b.p);
}

TEST(Pdf417, Errors) {
    Encoded e;
    // Two capitals share a codeword, so 5421 letters would need 2711 codewords against a limit of
    // 928.
    encode(e, std::string(5421, 'A'));
    EXPECT_EQ(e.p.error, 1);
    EXPECT_EQ(e.p.bitmap, nullptr);
    Encoded big;
    encode(big, allBytes(1200));  // 1000 byte codewords: too many
    EXPECT_EQ(big.p.error, 1);
    Encoded raw;
    Pdf417::pdf417Init(&raw.p);
    raw.p.options = Pdf417Params::kRawCodewords;
    // Counts the length descriptor in codewords[0] too: 3 is the descriptor plus two data
    // codewords. A descriptor of 2 therefore disagrees with it and is refused with error 2.
    raw.p.codewordCount = 3;
    raw.p.codewords[0] = 2;
    Pdf417::pdf417PaintCode(&raw.p);
    EXPECT_EQ(raw.p.error, 2);
    raw.p.codewords[0] = 3;
    raw.p.codewords[1] = 1000;  // not a codeword: refused instead of reading past the tables
    // Same block, no new init: the count and the codewords outlive a refused call, and a later
    // good call sets error back to 0.
    Pdf417::pdf417PaintCode(&raw.p);
    EXPECT_EQ(raw.p.error, 2);
    raw.p.codewords[1] = 1;
    raw.p.codewords[2] = 2;
    Pdf417::pdf417PaintCode(&raw.p);
    EXPECT_EQ(raw.p.error, 0);
    Decoded z = readBack(raw.p);
    EXPECT_EQ(z.bytes, "ABAC");  // text codewords 1 = A B, 2 = A C
    Pdf417::pdf417Free(&raw.p);
}

}  // namespace
}  // namespace tolv::barcode::test
