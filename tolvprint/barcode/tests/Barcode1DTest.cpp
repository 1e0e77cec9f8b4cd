// The one-dimensional dispatcher: limits, fallbacks, widths, layout and rendering edge cases.
#include <gtest/gtest.h>

#include <string>

#include "Barcode1D.h"
#include "TestOwner.h"

namespace tolv::barcode::test {
namespace {

TEST(Barcode1D, LengthLimit) {
    TestOwner owner;
    EXPECT_EQ(render1D(owner, 28, std::string(100, 'A')).encodeResult, 0);
    BarcodeSymbol* s = BarcodeSymbol::create(&owner.settings, &owner, 0);
    std::string data(101, 'A');
    EXPECT_EQ(Barcode1D::encodeBarcode1D(s, 28, reinterpret_cast<const uint8_t*>(data.data()), 101, 0), 2);
    EXPECT_EQ(s->kind(), 0);
    EXPECT_EQ(s->width, 0);
}

struct EmptyCase {
    int typeCode;
    int encodedType;
    int rowLength;
    const char* why;
};
// Default widths narrow 2, wide 4, module 2.
const EmptyCase kEmpty[] = {
    {24, 24, 50, "Code 39 start (7 narrow, 3 wide) and stop (6 narrow, 3 wide)"},
    {25, 25, 16, "ITF start 1111 and stop 211"},
    {20, 28, 70, "EAN: Code 128 start C, check 2, stop: 11 + 11 + 13 modules"},
    {26, 28, 70, "Codabar: Code 128"},
    {27, 28, 70, "Code 93: Code 128"},
};

TEST(Barcode1D, EmptyData) {
    for (const EmptyCase& c : kEmpty) {
        TestOwner owner;
        Rendered1D r = render1D(owner, c.typeCode, "");
        ASSERT_EQ(r.encodeResult, 0) << c.why;
        EXPECT_EQ(r.fields.typeCode, c.encodedType) << c.why;
        EXPECT_EQ(r.fields.rowLength, c.rowLength) << c.why;
    }
}

TEST(Barcode1D, WidthsAndLayout) {
    TestOwner owner;
    Rendered1D r = render1D(owner, 24, "A");
    EXPECT_EQ(r.fields.moduleWidth, 2);
    EXPECT_EQ(r.fields.wideWidth, 4);
    EXPECT_EQ(r.fields.originX, 0);
    EXPECT_EQ(r.height, 36);  // text height 0: bars only, text dropped
    EXPECT_EQ(r.fields.textLength, 0);

    // Requested width below 2N + 4M: narrow 1, wide 3 (2 when even N + 3M does not fit).
    Rendered1D small = render1D(owner, 24, "A", 0, 20);
    EXPECT_EQ(small.fields.moduleWidth, 1);
    EXPECT_EQ(small.fields.wideWidth, 2);

    // Requested width 300 for Code 39 "A" (N = 20 narrow, M = 9 wide elements): the searched widths
    // keep a wide-to-narrow ratio of 2 to 3 and are no wider than requested.
    Rendered1D fit = render1D(owner, 24, "A", 0, 300);
    int total = 20 * fit.fields.moduleWidth + 9 * fit.fields.wideWidth;
    EXPECT_EQ(fit.width, total);
    EXPECT_LE(total, 300);
    EXPECT_GE(fit.fields.wideWidth, 2 * fit.fields.moduleWidth);
    EXPECT_LE(fit.fields.wideWidth, 3 * fit.fields.moduleWidth);
    EXPECT_EQ(fit.fields.originX, (300 - total) / 2);

    // Module code with a requested width: module = W div modules.
    Rendered1D c128 = render1D(owner, 28, "123456", 0, 200);  // 11 x 5 + 13 = 68 modules
    EXPECT_EQ(c128.fields.moduleWidth, 2);
    EXPECT_EQ(c128.width, 136);
    EXPECT_EQ(c128.fields.originX, 32);

    owner.settings.barcodeTextHeight = 12;
    Rendered1D text = render1D(owner, 24, "ABC");
    EXPECT_EQ(text.height, 36 + 12 + 2);
    EXPECT_EQ(text.text, "*ABC*");  // flag bit 2 set by default
    owner.settings.barcodeFlags = 0x01;
    EXPECT_EQ(render1D(owner, 24, "*ABC*").text, "*ABC*");
    EXPECT_EQ(render1D(owner, 24, "ABC").text, "ABC");
    owner.settings.barcodeFlags = 0x00;
    EXPECT_EQ(render1D(owner, 24, "ABC").fields.textLength, 0);
}

TEST(Barcode1D, RenderClipping) {
    TestOwner owner;
    BarcodeSymbol* s = BarcodeSymbol::create(&owner.settings, &owner, 0);
    ASSERT_EQ(Barcode1D::encodeBarcode1D(s, 28, reinterpret_cast<const uint8_t*>("12"), 2, 0), 0);
    uint8_t bits[4 * 36] = {};
    BitCanvas narrow(bits, 30, 36, 4);  // narrower than the 70-dot symbol: clipped at its right edge
    EXPECT_EQ(Barcode1D::renderBarcodeSymbol(s, &narrow), 0);
    EXPECT_TRUE(narrow.dot(0, 0));   // first bar of start C (2 modules)
    EXPECT_EQ(bits[3] & 0x03, 0);    // nothing beyond column 29 (bits 30, 31 are row padding)
    uint8_t none[4 * 36] = {};
    BitCanvas canvas(none, 30, 36, 4);
    s->originX = 30;
    EXPECT_EQ(Barcode1D::renderBarcodeSymbol(s, &canvas), 0);
    for (uint8_t b : none) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace tolv::barcode::test
