// Structure of the QR encoder: the ISO/IEC 18004 conformance vector, tables, size limits, rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BarcodePool.h"
#include "QrBitStream.h"
#include "QrCode.h"
#include "QrCodewords.h"
#include "QrMask.h"
#include "QrTables.h"
#include "ReedSolomon.h"

namespace tolv::barcode::test {
namespace {

// ISO/IEC 18004 annex I: "01234567" at version 1-M.
TEST(QrCode, IsoConformanceVectorCodewords) {
    // Mode 0001, count 0000001000, then 012, 345 and 67 in 10, 10 and 7 bits, a 0000 terminator
    // and fill to a byte give 16 32 12 86 97 128; the pad bytes 236 and 17 alternate up to the 16
    // data codewords of 1-M.
    const uint8_t kData[16] = {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17};
    const uint8_t kEcc[10] = {165, 36, 212, 193, 237, 54, 199, 135, 44, 85};
    uint8_t data[16];
    ASSERT_TRUE(QrBitStream::qrEncodeBitStream(reinterpret_cast<const uint8_t*>("01234567"), 8, 0, 1, 1, data));
    EXPECT_EQ(0, std::memcmp(data, kData, 16));
    BarcodePool::poolReset();
    uint8_t all[26];
    // The output is the 16 data codewords unchanged, followed by 10 error correction codewords, 26
    // in all; the two comparisons below check the parts separately.
    ASSERT_TRUE(QrCodewords::qrEncodeBlocks(data, 1, 1, all));
    EXPECT_EQ(0, std::memcmp(all, kData, 16));
    EXPECT_EQ(0, std::memcmp(all + 16, kEcc, 10));
}

struct TableCase {
    // level runs 0 to 3 for L, M, Q and H. remainder is the bits left after the last whole
    // codeword: version 2 has 359 places, 44*8 = 352, so 7.
    int version, level, total, data, remainder;
};
// ISO/IEC 18004 tables 1 and 9.
const TableCase kTables[] = {
    {1, 0, 26, 19, 0}, {1, 3, 26, 9, 0},     {2, 1, 44, 28, 7},      {7, 2, 196, 88, 0},
    {14, 0, 581, 461, 3}, {21, 3, 1156, 406, 4}, {40, 0, 3706, 2956, 0}, {40, 3, 3706, 1276, 0},
};

TEST(QrCode, VersionTables) {
    for (const TableCase& c : kTables) {
        EXPECT_EQ(QrTables::totalCodewords(c.version), c.total) << c.version;
        EXPECT_EQ(QrTables::dataCodewords(c.version, c.level), c.data) << c.version;
        EXPECT_EQ(QrTables::remainderBits(c.version), c.remainder) << c.version;
    }
    // 0x40CE with the format mask 0x5412 taken off is 0x14DC: its top five of 15 bits are 00101,
    // level code 00 for M and mask 101.
    EXPECT_EQ(QrTables::formatBits(1, 5), 0x40CE);  // M, mask 5: 100000011001110 (ISO annex C)
    EXPECT_EQ(QrTables::versionBits(7), 0x07C94u);  // ISO annex D
}

TEST(QrCode, ReedSolomonRefusesBadParameters) {
    ReedSolomon rs;
    EXPECT_FALSE(rs.rsInit(9, 0x11D, 0, 1, 10, 0));
    EXPECT_FALSE(rs.rsInit(8, 0x11D, 0, 1, 33, 0));
    EXPECT_FALSE(rs.rsInit(8, 0x11D, 0, 0, 10, 0));
    // 10 parity symbols and 245 of padding use up the 255 of a block, leaving no data. The
    // accepted call has 229, which leaves 16, the data count of 1-M.
    EXPECT_FALSE(rs.rsInit(8, 0x11D, 0, 1, 10, 245));
    EXPECT_FALSE(rs.rsInit(8, 0x101, 0, 1, 10, 0));  // not primitive
    EXPECT_TRUE(rs.rsInit(8, 0x11D, 0, 1, 10, 229));
}

// Copies the packed rows, so a pattern can be kept and compared after s points to another symbol.
std::vector<uint8_t> matrixOf(QRSymbol* s) {
    QRMatrix* m = s->matrix();
    return std::vector<uint8_t>(m->rows(), m->rows() + m->rowBytes * m->size);
}

// Reads the mask back from the finished matrix, not from a field. The format copy used has bits 0
// to 7 in row 8, from the right edge leftwards, and bits 8 to 14 in column 8, down to the bottom
// edge. XOR with 0x5412 lifts the fixed format mask, the shift drops 10 check bits, and the low
// three bits left are the mask: 0x40CE becomes 0x14DC, then 5.
int formatMaskOf(QRSymbol* s) {
    QRMatrix* m = s->matrix();
    int bits = 0;
    for (int i = 0; i < 8; ++i) bits |= m->get(m->size - 1 - i, 8) << i;
    for (int i = 8; i < 15; ++i) bits |= m->get(8, m->size - 15 + i) << i;
    return ((bits ^ 0x5412) >> 10) & 7;
}

TEST(QrCode, EdgeCases) {
    BarcodeSettings settings;
    // Empty data: version 1 numeric, 21 x 21.
    QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, 1);
    ASSERT_EQ(QrCode::encodeQRCode(s, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(s->version, 1);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(s->matrix()->size, 21);
    EXPECT_EQ(s->width, 42);  // default module 2
    EXPECT_EQ(s->kind(), QRSymbol::kKind);
    // Size limit of 20 dots: every version too wide, level lowered to L, result 2.
    s = QRSymbol::create(&settings, 20, 0, 0, 3);
    EXPECT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("1"), 1, 0, 0, 0), 2);
    EXPECT_EQ(s->eccLevel, 0);
    // Size limit 100 with 21 modules: module 4, origin moved by 8.
    s = QRSymbol::create(&settings, 100, 0, 0, 0);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("A"), 1, 0, 0, 0), 0);
    // 100/21 gives 4 whole dots, 84 in all; the 16 left are split, 8 on either side.
    EXPECT_EQ(s->moduleSize, 4);
    EXPECT_EQ(s->originX, 8);
    EXPECT_EQ(s->originY, 8);
    // Requested version 5 when it fits the limit, else the needed version 1.
    s = QRSymbol::create(&settings, 37, 5, 0, 0);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("A"), 1, 0, 0, 0), 0);
    // Version 5 is 17+4*5 = 37 modules, so 37 dots hold it at one dot per module; 36, in the next
    // case, do not.
    EXPECT_EQ(s->version, 5);
    s = QRSymbol::create(&settings, 36, 5, 0, 0);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("A"), 1, 0, 0, 0), 0);
    EXPECT_EQ(s->version, 1);
}

TEST(QrCode, MaskRequestAndRotation) {
    BarcodeSettings settings;
    for (int request = 0; request < 8; ++request) {
        settings.qrMask = static_cast<int16_t>(request);
        QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, 1);
        ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("MASK"), 4, 0, 0, 0), 0);
        EXPECT_EQ(formatMaskOf(s), request);
    }
    settings.qrMask = -1;
    QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, 1);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("ROTATE"), 6, 0, 0, 0), 0);
    std::vector<uint8_t> plain = matrixOf(s);
    // Quarter turns 1 with page orientation 3 give an unrotated symbol.
    settings.pageOrientation = 3;
    s = QRSymbol::create(&settings, 0, 0, 0, 1);
    // One turn plus page orientation 3 makes four quarter turns, a full circle.
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("ROTATE"), 6, 1, 0, 0), 0);
    EXPECT_EQ(matrixOf(s), plain);
    // Four quarter turns of one turn each come back to the start.
    settings.pageOrientation = 0;
    s = QRSymbol::create(&settings, 0, 0, 0, 1);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("ROTATE"), 6, 2, 0, 0), 0);
    // Two turns move the corner without a finder pattern from bottom right to top left, so the
    // matrices differ.
    EXPECT_NE(matrixOf(s), plain);
}

TEST(QrCode, RenderOutsideCanvasReturns6) {
    BarcodeSettings settings;
    QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, 1);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("X"), 1, 0, 0, 0), 0);
    std::vector<uint8_t> bits(8 * 42, 0);
    BitCanvas canvas(bits.data(), 42, 42, 8);
    // Columns are 0 to 41, so an origin of 42 is the first that leaves nothing visible on the
    // right; -42 does the same on the left.
    s->originX = 42;
    EXPECT_EQ(QrCode::renderQRCode(s, &canvas), 6);
    s->originX = -42;
    EXPECT_EQ(QrCode::renderQRCode(s, &canvas), 6);
    s->originX = -20;  // partly visible: clipped, drawn
    EXPECT_EQ(QrCode::renderQRCode(s, &canvas), 0);
}

// The mask chosen for a symbol is the first of the lowest penalty, each mask's penalty taken from
// the symbol encoded with that mask forced (scored from the finished matrix, not from the
// choosing pass's per-mask tables).
struct MaskCase {
    int length, level;  // the smallest version that holds the data
};
const MaskCase kMaskCases[] = {{1, 0}, {14, 1}, {60, 1}, {100, 3}, {300, 2}, {500, 1}, {900, 0}, {2000, 1}};

// Scores the share of dark modules: 10 points for each full 5 percent away from half. The percent
// is rounded to nearest through half percents: 250 dark of 441 gives 50441/441 = 114, halved 57,
// so 7 off and 10 points.
int darkPenalty(const QRMatrix* m) {
    const int area = m->size * m->size;
    int dark = 0;
    for (int y = 0; y < m->size; ++y)
        for (int x = 0; x < m->size; ++x) dark += m->get(x, y);
    const int percent = ((dark * 200 + area) / area) / 2;
    return 10 * ((percent > 50 ? percent - 50 : 50 - percent) / 5);
}

TEST(QrCode, ChosenMaskScoresLowest) {
    BarcodeSettings settings;
    for (const MaskCase& c : kMaskCases) {
        std::string data;
        // Characters '!' to 'z' (33 to 122), stepping by 7 and shifted by the level, give
        // printable data that repeats after 90 characters.
        for (int i = 0; i < c.length; ++i) data += static_cast<char>('!' + (i * 7 + c.level) % 90);
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
        settings.qrMask = -1;
        QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, c.level);
        ASSERT_EQ(QrCode::encodeQRCode(s, bytes, c.length, 0, 0, 0), 0);
        const int version = s->version;
        const int chosen = formatMaskOf(s);
        int best = -1, bestScore = 0;
        for (int mask = 0; mask < 8; ++mask) {
            settings.qrMask = static_cast<int16_t>(mask);
            // The version found above is requested, so the eight candidates share one size and
            // their scores can be compared.
            s = QRSymbol::create(&settings, 0, version, 0, c.level);
            ASSERT_EQ(QrCode::encodeQRCode(s, bytes, c.length, 0, 0, 0), 0);
            const int score = QrMask::qrScorePenalty(s->matrix()) + darkPenalty(s->matrix());
            // Strictly lower, so the first of equal scores wins; the encoder has to break ties the
            // same way. best < 0 takes mask 0 whatever its score.
            if (best < 0 || score < bestScore) {
                best = mask;
                bestScore = score;
            }
        }
        EXPECT_EQ(chosen, best) << "version " << version << " level " << c.level;
    }
}

// Rendering against a module-by-module drawing: every module a square of module-size dots from
// the origin, clipped at the canvas, dots outside the symbol untouched.
TEST(QrCode, RenderMatchesModuleByModule) {
    BarcodeSettings settings;
    for (int module = 1; module <= 5; ++module)
        for (int origin : {-7, 0, 3})
            for (int spare : {-9, 6}) {
                settings.qrModuleSize = static_cast<uint16_t>(module);
                QRSymbol* s = QRSymbol::create(&settings, 0, 2, 0, 1);
                ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>("RENDER 0123"), 11, 0, 0, 0), 0);
                const QRMatrix* m = s->matrix();
                ASSERT_EQ(s->moduleSize, module);
                // A spare of -9 cuts the canvas short of the symbol, 6 leaves dots to its right,
                // and the extra 4 rows leave some below.
                const int width = s->width + spare, height = s->height + 4;
                const uint16_t stride = BitCanvas::strideFor(static_cast<uint16_t>(width));
                // A mixed background shows both dots wrongly set and dots wrongly cleared outside
                // the symbol.
                std::vector<uint8_t> bits(static_cast<size_t>(stride) * height, 0x5A);
                const std::vector<uint8_t> blank = bits;
                BitCanvas canvas(bits.data(), width, height, stride);
                BitCanvas before(const_cast<uint8_t*>(blank.data()), width, height, stride);
                s->originX = static_cast<int16_t>(origin);
                s->originY = static_cast<int16_t>(origin);
                ASSERT_EQ(QrCode::renderQRCode(s, &canvas), 0);
                int wrong = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const int mx = x - origin, my = y - origin;
                        // Tested before any division: -3/5 is 0 in C++, so a dot left of the
                        // symbol would count as column 0.
                        const bool inside = mx >= 0 && my >= 0 && mx < m->size * module && my < m->size * module;
                        const bool want = inside ? m->get(mx / module, my / module) : before.dot(x, y);
                        // Differences are counted so that a bad drawing gives one message per
                        // combination and not one per dot.
                        wrong += canvas.dot(x, y) != want;
                    }
                EXPECT_EQ(wrong, 0) << "module " << module << " origin " << origin << " width " << width;
            }
}

}  // namespace
}  // namespace tolv::barcode::test
