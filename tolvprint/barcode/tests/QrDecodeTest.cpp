// QR symbols rendered as the drawing library renders them and read back by zxing-cpp and zbar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Decoders.h"
#include "QrCode.h"

namespace tolv::barcode::test {
namespace {

// Encodes QR symbols over a wide spread of data, versions and levels, draws them on a canvas and
// has zxing and zbar read the dots back. renderQr does the whole path for the tests and hands over
// the encoder's result, the version, level and mode it settled on, and the image. The table test
// compares those choices with a row's expectations before it decodes, so a symbol that reads well
// but has the wrong size still fails. The other tests cover data beyond capacity, masks, turns and
// a size limit.
struct QrRendered {
    // 0 is success. After another value from the encoder the fields below keep their defaults.
    int result = -1;
    int version = 0;
    int level = 0;
    int mode = 0;
    int width = 0;
    GreyImage image;
};

// The defaults let the encoder choose the mask (-1), draw unturned and set no size limit (0).
QrRendered renderQr(const std::string& data, int version, int minMode, int level, int mask = -1, int turns = 0,
                    uint16_t limit = 0, int moduleSize = 2) {
    BarcodeSettings settings;
    settings.qrMask = static_cast<int16_t>(mask);
    settings.qrModuleSize = static_cast<uint16_t>(moduleSize);
    QRSymbol* s = QRSymbol::create(&settings, limit, version, minMode, level);
    QrRendered out;
    out.result = QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()),
                                      turns, 0, 0);
    if (out.result != 0) return out;
    out.version = s->version;
    out.level = s->eccLevel;
    out.mode = s->mode;
    out.width = s->width;
    // With a size limit the encoder centres the symbol by moving the origin (by 8 for 21 modules
    // of 4 dots in 100). The canvas here is exactly as large as the symbol, so the origin must go
    // back to 0 or part would be clipped.
    s->originX = 0;
    s->originY = 0;
    uint16_t stride = BitCanvas::strideFor(s->width);
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * s->height, 0);
    BitCanvas canvas(bits.data(), s->width, s->height, stride);
    EXPECT_EQ(QrCode::renderQRCode(s, &canvas), 0);
    out.image = GreyImage::fromBits(bits.data(), s->width, s->height, stride, 8 * s->moduleSize);
    return out;
}

// Builds data of an exact length: 41 digits are five units of ten with the last nine characters
// cut off. An empty unit would never reach a length above 0.
std::string repeat(const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    s.resize(n);
    return s;
}

struct QrCase {
    std::string data;
    // 0 numeric, 1 alphanumeric, 2 byte. The encoder may go higher when the data needs it, not
    // lower: 12345 with 2 stays in byte mode.
    int minMode;
    int level;
    // 0 leaves the choice to the encoder. A version too small for the data is passed over: 100
    // bytes at M need version 6, though 2 was asked for.
    int requestedVersion;
    int expectVersion;
    // May be below the requested level. 1274 bytes do not fit 40-H, so level 3 becomes 2 and
    // version 35 is enough.
    int expectLevel;
    int expectMode;
    bool zbar;  // zbar re-encodes non-ASCII text, so it is asked only for ASCII data
    const char* why;
};

// Indexed by level number, to match the letter zxing reports.
const char* const kLevels = "LMQH";

const std::vector<QrCase>& cases() {
    static const std::vector<QrCase> k = {
        {"01234567", 0, 1, 0, 1, 1, 0, true, "ISO/IEC 18004 conformance vector, 1-M numeric"},
        {"HELLO WORLD $%*+-./:", 0, 0, 0, 1, 0, 1, true, "alphanumeric set"},
        {"Hello, World!", 0, 2, 0, 2, 2, 2, true, "byte mode: 13 bytes exceed 1-Q (11)"},
        {"12345", 2, 0, 0, 1, 0, 2, true, "digits forced to byte mode by the minimum mode"},
        {"ABC123", 1, 0, 0, 1, 0, 1, true, "alphanumeric minimum"},
        {std::string("\x00\x01\xFE\xFF\x80", 5), 0, 3, 0, 1, 3, 2, false, "binary bytes"},
        // Capacity limits of version 1 at every level (ISO/IEC 18004 table 7) and one more.
        {repeat("0123456789", 41), 0, 0, 0, 1, 0, 0, true, "1-L numeric capacity 41"},
        {repeat("0123456789", 42), 0, 0, 0, 2, 0, 0, true, "42 digits need version 2"},
        {repeat("0123456789", 34), 0, 1, 0, 1, 1, 0, true, "1-M numeric capacity 34"},
        {repeat("0123456789", 27), 0, 2, 0, 1, 2, 0, true, "1-Q numeric capacity 27"},
        {repeat("0123456789", 17), 0, 3, 0, 1, 3, 0, true, "1-H numeric capacity 17"},
        {repeat("0123456789", 18), 0, 3, 0, 2, 3, 0, true, "18 digits at H need version 2"},
        {repeat("AB", 25), 0, 0, 0, 1, 0, 1, true, "1-L alphanumeric capacity 25"},
        {repeat("AB", 10), 0, 3, 0, 1, 3, 1, true, "1-H alphanumeric capacity 10"},
        {repeat("ab", 17), 0, 0, 0, 1, 0, 2, true, "1-L byte capacity 17"},
        {repeat("ab", 7), 0, 3, 0, 1, 3, 2, true, "1-H byte capacity 7"},
        {repeat("ab", 8), 0, 3, 0, 2, 3, 2, true, "8 bytes at H need version 2"},
        // Count field widths change at versions 10 and 27.
        {repeat("ab", 230), 0, 0, 0, 9, 0, 2, true, "9-L byte capacity 230"},
        {repeat("ab", 231), 0, 0, 0, 10, 0, 2, true, "231 bytes: version 10, 16-bit count"},
        {repeat("0123456789", 552), 0, 0, 0, 9, 0, 0, true, "9-L numeric capacity 552"},
        // Capacity limits of version 40 at every level.
        {repeat("abcdefgh", 2953), 0, 0, 0, 40, 0, 2, true, "40-L byte capacity 2953"},
        {repeat("abcdefgh", 2331), 0, 1, 0, 40, 1, 2, true, "40-M byte capacity 2331"},
        {repeat("abcdefgh", 1663), 0, 2, 0, 40, 2, 2, true, "40-Q byte capacity 1663"},
        {repeat("abcdefgh", 1273), 0, 3, 0, 40, 3, 2, true, "40-H byte capacity 1273"},
        {repeat("abcdefgh", 1274), 0, 3, 0, 35, 2, 2, true, "one byte over 40-H: level lowered to Q"},
        {repeat("abcdefgh", 1276), 0, 3, 0, 35, 2, 2, true, "estimate-edge: exact stream lowers the level"},
        {repeat("abcdefgh", 2000), 0, 3, 0, 38, 1, 2, true, "fits only at M or L: level M, version 38"},
        {repeat("0123456789", 7089), 0, 0, 0, 40, 0, 0, true, "40-L numeric capacity 7089"},
        {repeat("ABCDEFGH", 4296), 0, 0, 0, 40, 0, 1, true, "40-L alphanumeric capacity 4296"},
        // Requested versions.
        {"HELLO", 0, 1, 5, 5, 1, 1, true, "requested version 5 larger than needed"},
        {repeat("ab", 100), 0, 1, 2, 6, 1, 2, true, "requested version too small: the needed one"},
        {"", 0, 1, 0, 1, 1, 0, false, "empty data: version 1 numeric"},
    };
    return k;
}

TEST(QrDecode, TableOfInputs) {
    for (const QrCase& c : cases()) {
        // zxing-cpp 1.4 misses versions 35..40 drawn with 2-dot modules (zbar reads them); 3 dots here.
        QrRendered r = renderQr(c.data, c.requestedVersion, c.minMode, c.level, -1, 0, 0, 3);
        ASSERT_EQ(r.result, 0) << c.why;
        EXPECT_EQ(r.version, c.expectVersion) << c.why;
        EXPECT_EQ(r.level, c.expectLevel) << c.why;
        EXPECT_EQ(r.mode, c.expectMode) << c.why;
        if (c.data.empty()) continue;
        Decoded z = decodeZxing(r.image, "QRCode");
        EXPECT_TRUE(z.ok) << c.why;
        // Compared as a condition: a failure would otherwise print thousands of characters.
        EXPECT_TRUE(z.bytes == c.data) << c.why;
        EXPECT_EQ(z.ecLevel, std::string(1, kLevels[c.expectLevel])) << c.why;
        if (!c.zbar) continue;
        std::vector<Decoded> zb = decodeZbar(r.image);
        ASSERT_EQ(zb.size(), 1u) << c.why;
        EXPECT_TRUE(zb[0].bytes == c.data) << c.why;
    }
}

TEST(QrDecode, OverCapacityFails) {
    // One byte more than 40-L holds (2953). At level 0 there is no lower level to fall back to, so
    // the encoder gives up with 2.
    EXPECT_EQ(renderQr(repeat("abcdefgh", 2954), 0, 0, 0).result, 2);
    EXPECT_EQ(renderQr(repeat("0123456789", 7090), 0, 3, 0).result, 2);
}

TEST(QrDecode, EveryForcedMaskAndTheChosenOneDecode) {
    // -1 lets the encoder choose and 0 to 7 force a mask; 8 is past the last mask and must still
    // give a readable symbol.
    for (int mask = -1; mask <= 8; ++mask) {
        // Version 7 is the first that carries version information blocks; version 1 has none.
        for (int version : {1, 7}) {
            QrRendered r = renderQr("MASK TEST 0123", version, 0, 1, mask);
            ASSERT_EQ(r.result, 0);
            Decoded z = decodeZxing(r.image, "QRCode");
            EXPECT_TRUE(z.ok) << "mask " << mask << " version " << version;
            EXPECT_EQ(z.bytes, "MASK TEST 0123");
            std::vector<Decoded> zb = decodeZbar(r.image);
            ASSERT_EQ(zb.size(), 1u) << "mask " << mask;
            EXPECT_EQ(zb[0].bytes, "MASK TEST 0123");
        }
    }
}

TEST(QrDecode, FourOrientationsDecode) {
    for (int turns = 0; turns < 4; ++turns) {
        QrRendered r = renderQr("https://example.com/turn", 0, 0, 2, -1, turns);
        ASSERT_EQ(r.result, 0);
        Decoded z = decodeZxing(r.image, "QRCode");
        EXPECT_TRUE(z.ok) << turns;
        EXPECT_EQ(z.bytes, "https://example.com/turn");
        std::vector<Decoded> zb = decodeZbar(r.image);
        // zbar's content is not compared here, just that it finds exactly one symbol.
        ASSERT_EQ(zb.size(), 1u) << turns;
    }
}

TEST(QrDecode, SizeLimitScalesModules) {
    // The default module size of 2 is passed too, but the limit decides: 100/21 gives 4 dots.
    QrRendered r = renderQr("SIZE", 0, 0, 1, -1, 0, 100);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.width, 84);  // 21 modules x 4 dots
    Decoded z = decodeZxing(r.image, "QRCode");
    EXPECT_EQ(z.bytes, "SIZE");
}

}  // namespace
}  // namespace tolv::barcode::test
