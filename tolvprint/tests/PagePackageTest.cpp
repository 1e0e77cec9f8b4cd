/*
 * Feeds small hand-built packages to PagePackage and compares the results byte for byte. A table
 * sends each package through decodePagePackage, which gives printer commands, and
 * decodePagePackageImage, which gives rows and a line count, so both must agree on what is valid.
 * Further tests cover numbers too large for one byte and the size limits of the image. The
 * decoders get fresh or reused output vectors, and the tests expect old content to be replaced.
 */
#include "PagePackage.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolv {
namespace {

using Bytes = std::vector<uint8_t>;

// Each package through both translations: the raster commands of kind-5 printers and the
// 1-bit image of the others. Width 64 dots = 8-byte lines unless stated.
struct Case {
    const char* what;
    Bytes package;
    int width;
    bool rawOk;
    Bytes raw;
    bool imageOk;
    Bytes image;  // rows, 8 bytes each for width 64
};

// Builds a row of L zero bytes with single bytes set by position: {{6, 0x11}, {7, 0x22}} gives six
// zeros, then 11 22. Positions are not checked and must be below L.
Bytes line(std::initializer_list<std::pair<int, uint8_t>> set, size_t L = 8) {
    Bytes b(L, 0);
    for (auto [at, v] : set) b[static_cast<size_t>(at)] = v;
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PagePackage, BothTranslationsOfTheOperations) {
    const Bytes full = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    // In the raw column 1F 2B carries offset, count and data, and 1B 4A feeds white lines. 1F 2E
    // repeats the last line with the count stored one less, so B3 gives 02 and B1 gives 00.
    // Accepted output ends with 0E. In the package, bit 0x04 of an A operation adds 256 to the
    // offset: A4 05 is 261.
    const Case cases[] = {
        {"offset 261 lies past the line", {0xA4, 0x05, 0x03, 0xAA, 0xBB, 0xCC}, 64, true, {0x1B, 0x4A, 0x01, 0x0E},
         true, line({})},
        {"data cut at the line end", {0xA0, 0x06, 0x04, 0x11, 0x22, 0x33, 0x44}, 64, true,
         {0x1F, 0x2B, 0x06, 0x02, 0x11, 0x22, 0x0E}, true, line({{6, 0x11}, {7, 0x22}})},
        {"B3 repeats a full line three times", cat({{0xB0}, full, {0xB3}}), 64, true,
         cat({{0x1F, 0x2B, 0x00, 0x08}, full, {0x1F, 0x2E, 0x02, 0x0E}}), true, cat({full, full, full, full})},
        {"C0 alone gives nothing", {0xC0}, 64, false, {}, false, {}},
        {"C3 feeds three white lines", {0xC3}, 64, true, {0x1B, 0x4A, 0x03, 0x0E}, true,
         cat({line({}), line({}), line({})})},
        {"white lines clear the repeated line", cat({{0xB0}, full, {0xC1, 0xB1}}), 64, true,
         cat({{0x1F, 0x2B, 0x00, 0x08}, full, {0x1B, 0x4A, 0x01, 0x1F, 0x2E, 0x00, 0x0E}}), true,
         cat({full, line({}), line({})})},
        {"a count of 0 is a one-line feed", {0xA0, 0x02, 0x00}, 64, true, {0x1B, 0x4A, 0x01, 0x0E}, true, line({})},
        {"9F makes the whole package invalid", cat({{0xB0}, full, {0x9F}}), 64, false, {}, false, {}},
        {"E0 makes the whole package invalid", {0xC1, 0xE0}, 64, false, {}, false, {}},
        {"truncated segment data", {0xA0, 0x00, 0x04, 0x11}, 64, false, {}, false, {}},
        {"truncated full line", {0xB0, 0x11, 0x22}, 64, false, {}, false, {}},
        {"truncated segment head", {0xA0, 0x00}, 64, false, {}, false, {}},
        {"empty package", {}, 64, false, {}, false, {}},
    };
    for (const Case& c : cases) {
        Bytes raw;
        EXPECT_EQ(PagePackage::decodePagePackage(c.package.data(), c.package.size(), c.width, raw), c.rawOk) << c.what;
        // A rejected package must leave no output, even when valid operations came before the bad
        // one, as with the full line ahead of 9F.
        EXPECT_EQ(raw, c.raw) << c.what;
        Bytes rows;
        // Starts at -1 so that a rejected package has to set the count to 0 itself.
        int lines = -1;
        EXPECT_EQ(PagePackage::decodePagePackageImage(c.package.data(), c.package.size(), c.width, rows, lines),
                  c.imageOk)
            << c.what;
        EXPECT_EQ(rows, c.image) << c.what;
        EXPECT_EQ(lines, static_cast<int>(c.image.size() / 8)) << c.what;
    }
}

TEST(PagePackage, OffsetsAndCountsFrom192TakeTwoBytes) {
    // A 4000-dot line (500 bytes): offset 200 and 300 data bytes.
    Bytes package = {0xA1, 200, 0x2C};  // offset 200, count (1 << 8) | 0x2C = 300
    Bytes data(300, 0x5A);
    package.insert(package.end(), data.begin(), data.end());
    Bytes raw;
    ASSERT_TRUE(PagePackage::decodePagePackage(package.data(), package.size(), 4000, raw));
    // Values from 192 are written as C0 plus the high bits, then the low byte: 200 becomes C0 C8,
    // and 300 = 0x12C becomes C1 2C.
    Bytes want = {0x1F, 0x2B, 0xC0, 0xC8, 0xC1, 0x2C};
    want.insert(want.end(), data.begin(), data.end());
    want.push_back(0x0E);
    EXPECT_EQ(raw, want);
    // The same at offset 300 on a 500-byte line is cut to 200 bytes.
    package[0] = 0xA5;  // offset (1 << 8) | 44 = 300
    package[1] = 44;
    // raw still holds the first result, so the size check below also proves that decoding replaces
    // it.
    ASSERT_TRUE(PagePackage::decodePagePackage(package.data(), package.size(), 4000, raw));
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 6), (Bytes{0x1F, 0x2B, 0xC1, 0x2C, 0xC0, 0xC8}));
    EXPECT_EQ(raw.size(), 6u + 200u + 1u);
}

TEST(PagePackage, ImagesNeedAWidthAndStayWithinThePictureLimits) {
    const Bytes one = {0xC1};
    Bytes rows;
    int lines = 0;
    // C1 is a valid package, one white line, so only the width can make these calls fail.
    EXPECT_FALSE(PagePackage::decodePagePackageImage(one.data(), one.size(), 0, rows, lines));
    EXPECT_FALSE(PagePackage::decodePagePackageImage(one.data(), one.size(), -8, rows, lines));
    EXPECT_FALSE(PagePackage::decodePagePackageImage(one.data(), one.size(), 20001, rows, lines));
    // 20000 dots wide: 20000 x 3356 passes 64 Mi pixels; each DF adds 31 lines.
    const Bytes many(110, 0xDF);
    // 110 x 31 = 3410 lines of 20000 dots are 68.2 million pixels, above the limit of 67108864.
    EXPECT_FALSE(PagePackage::decodePagePackageImage(many.data(), many.size(), 20000, rows, lines));
    EXPECT_TRUE(rows.empty());
    // The same package at 8 dots has only 27280 pixels: the limit is on the area, not on the
    // number of lines.
    EXPECT_TRUE(PagePackage::decodePagePackageImage(many.data(), many.size(), 8, rows, lines));
    EXPECT_EQ(lines, 110 * 31);
}

}  // namespace
}  // namespace tolv
