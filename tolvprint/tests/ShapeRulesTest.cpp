// The placement and line rules of shapes and barcode text, as pure cases.
#include <gtest/gtest.h>

#include <cstring>

#include "BarcodeText.h"
#include "ItemPlacement.h"
#include "TestOwner.h"

namespace tolv {
namespace {

// The shift is half the width, truncated, along the normal (-dy, dx) of the drawing direction. A
// line to the right has its normal pointing down, so width 6 moves y from 50 to 53; swapping the
// end points turns the shift round.
TEST(LineInset, LinesMoveByHalfTheirWidthToOneSide) {
    struct Case {
        const char* what;
        // penAlignment 1 is the inset pen, which shifts the line; 0 is the centred pen, which
        // leaves it where it is.
        int penAlignment, width;
        int x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;
    } cases[] = {
        {"left to right moves down", 1, 6, 10, 50, 110, 50, 10, 53, 110, 53},
        {"right to left moves up", 1, 6, 110, 50, 10, 50, 110, 47, 10, 47},
        {"centred pen stays", 0, 6, 10, 50, 110, 50, 10, 50, 110, 50},
        {"width 1 stays", 1, 1, 10, 50, 110, 50, 10, 50, 110, 50},
        {"downward moves left", 1, 6, 50, 10, 50, 110, 47, 10, 47, 110},
        {"upward moves right", 1, 6, 50, 110, 50, 10, 53, 110, 53, 10},
        {"a point moves left", 1, 4, 5, 5, 5, 5, 3, 5, 3, 5},
        {"odd width: half truncated", 1, 5, 10, 50, 110, 50, 10, 52, 110, 52},
        // (0,0)-(30,40): normal (-40, 30) / 50 x 5 = (-4, 3).
        {"diagonal along the normal", 1, 10, 0, 0, 30, 40, -4, 3, 26, 43},
    };
    for (const Case& c : cases) {
        LabelSettings s;
        s.penAlignment = static_cast<uint8_t>(c.penAlignment);
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        // The end points are changed in place, so each case works on copies.
        ItemPlacement::offsetLineForInset(s, x1, y1, x2, y2, c.width);
        EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.ex1, c.ey1, c.ex2, c.ey2})) << c.what;
    }
}

TEST(OutlineRules, WidthsAndCornersAreHeldToTheBox) {
    // Left at its defaults, which the inset expectations below rely on; only the other settings
    // object changes the pen.
    LabelSettings inset;
    LabelSettings centred;
    centred.penAlignment = 0;
    // An inset outline is held to half the smaller side, 4 / 2 = 2. The centred pen keeps its 5,
    // and so does an inset pen in a box of 100 x 40, where half is 20.
    EXPECT_EQ(ItemPlacement::outlineWidth(inset, 10, 4, 5), 2);
    EXPECT_EQ(ItemPlacement::outlineWidth(centred, 10, 4, 5), 5);
    EXPECT_EQ(ItemPlacement::outlineWidth(inset, 100, 40, 5), 5);

    struct Case {
        const char* what;
        bool insetPen;
        // Fields run x, y, w, h, cornerW, cornerH, width, where width 0 means a fill. An inset
        // outline moves the box in by half the width and shrinks it by the whole width. With a 100
        // x 10 box and width 8, the width drops to 5, the box becomes 95 x 5 at (2, 2), and the
        // corner height ends at half the new height, 2.
        ItemPlacement::RoundBox in, out;
    } cases[] = {
        {"corners beyond half the box: a stadium", false, {0, 0, 100, 40, 80, 80, 0}, {0, 0, 100, 40, 50, 20, 0}},
        {"inset width shrinks the box", true, {0, 0, 100, 40, 10, 10, 4}, {2, 2, 96, 36, 10, 10, 4}},
        {"width held to the smaller corner", true, {0, 0, 100, 40, 6, 3, 8}, {1, 1, 97, 37, 6, 3, 3}},
        {"width held to half the box", true, {0, 0, 100, 10, 20, 20, 8}, {2, 2, 95, 5, 20, 2, 5}},
        {"width 1 keeps the box", true, {0, 0, 100, 40, 10, 10, 1}, {0, 0, 100, 40, 10, 10, 1}},
        {"a fill keeps the box", true, {0, 0, 100, 40, 70, 10, 0}, {0, 0, 100, 40, 50, 10, 0}},
    };
    for (const Case& c : cases) {
        const ItemPlacement::RoundBox r = ItemPlacement::roundRectangle(c.insetPen ? inset : centred, c.in);
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h, r.cornerW, r.cornerH, r.width}),
                  (std::vector<int>{c.out.x, c.out.y, c.out.w, c.out.h, c.out.cornerW, c.out.cornerH, c.out.width}))
            << c.what;
    }
}

TEST(BarcodeTextRoom, TheTextLineNeedsItsGap) {
    LabelSettings s;
    // With these settings the text gap comes to 2 dots, the number the bar heights below are built
    // on.
    const UnitMapper dots(s, 203, 203);
    struct Case {
        int symbolHeight, textHeight, bar, textLeft;
    } cases[] = {
        {100, 30, 68, 30},  // 100 - 30 - gap 2
        {34, 30, 2, 30},    // exactly text + gap + 2
        {33, 30, 33, 0},    // too low: the text is dropped
        {100, 0, 100, 0},   // no text: bars only
        {0, 30, 0, 30},     // no height: text kept, bars 0
    };
    for (const Case& c : cases) {
        // barHeight takes the text height by reference and sets it to 0 when the text is dropped,
        // so both results are checked.
        int text = c.textHeight;
        EXPECT_EQ(BarcodeText::barHeight(dots, c.symbolHeight, text, s.textGap), c.bar) << c.symbolHeight;
        EXPECT_EQ(text, c.textLeft) << c.symbolHeight;
    }
}

// Symbols encoded with a fixed-pitch measurer: 7 dots a character, text 30 dots high.
barcode::test::Rendered1D encoded(int type, const std::string& data, barcode::test::TestOwner& owner) {
    // The settings must be in place before render1D encodes with this owner. 68 is the height of
    // the bars alone; the gap and the text line come below it.
    owner.settings.barcodeTextHeight = 30;
    owner.settings.barHeight = 68;
    return barcode::test::render1D(owner, type, data);
}


TEST(BarcodeTextPieces, EanDigitsInTheirGroupsOtherCodesInOneLine) {
    barcode::test::TestOwner owner;
    barcode::test::Rendered1D ean = encoded(22, "5901234123457", owner);
    ASSERT_EQ(ean.encodeResult, 0);
    // Positions are in multiples of the module width m, and d is the room for the digit left of
    // the bars. The group boxes span modules 5 to 48 and 51 to 94 of the 95 that an EAN-13 symbol
    // has.
    const int m = ean.fields.moduleWidth;
    const int d = ean.fields.textWidth;
    ASSERT_GT(m, 0);
    struct Want {
        const char* text;
        int left, width;
    } wantEan[] = {{"5", 10, d}, {"901234", 10 + d + 5 * m, 43 * m}, {"123457", 10 + d + 51 * m, 43 * m}};
    LabelSettings s;
    const UnitMapper dots(s, 203, 203);
    // pieces() reads the text behind the symbol: build it on a symbol that still has it.
    std::vector<uint8_t> block(sizeof(barcode::BarcodeSymbol) + 64, 0);
    // The block is 64 bytes longer than the symbol to hold the text behind the fields. Assigning
    // the fields does not bring the text along, so it is copied separately, with its closing NUL.
    auto* symbol = reinterpret_cast<barcode::BarcodeSymbol*>(block.data());
    *symbol = ean.fields;
    std::memcpy(symbol->text(), ean.text.c_str(), ean.text.size() + 1);
    const std::vector<BarcodeText::Piece> pieces = BarcodeText::pieces(*symbol, dots, 10, 20, ean.width, ean.height, 30);
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].text, wantEan[i].text);
        EXPECT_EQ(pieces[i].x, wantEan[i].left) << i;
        EXPECT_EQ(pieces[i].w, wantEan[i].width) << i;
        EXPECT_EQ(pieces[i].y, 20 + 68 + 2) << i;  // below the bars and the gap
        EXPECT_EQ(pieces[i].h, 30) << i;
    }

    // The same digits as Code 128: one centred line of the whole text at the bottom.
    barcode::test::Rendered1D code128 = encoded(28, "5901234123457", owner);
    *symbol = code128.fields;
    // The block is used again, so the text must be written anew to match the Code 128 fields.
    std::memcpy(symbol->text(), code128.text.c_str(), code128.text.size() + 1);
    const auto line = BarcodeText::pieces(*symbol, dots, 10, 20, code128.width, code128.height, 30);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].text, "5901234123457");
    // 13 characters at 7 dots each are 91 dots, centred over the symbol width; the line is placed
    // up from the bottom edge.
    EXPECT_EQ(line[0].w, 13 * 7);
    EXPECT_EQ(line[0].x, 10 + (code128.width - 13 * 7) / 2);
    EXPECT_EQ(line[0].y, 20 + code128.height - 30);
    EXPECT_EQ(line[0].fontHeight, 30);
}

TEST(BarcodeTextPieces, UpcAWithAFiveDigitAddOn) {
    barcode::test::TestOwner owner;
    // Eleven digits are given and the check digit is worked out: 3 x 14 + 16 = 58, so 2 fills up
    // to 60. The part after the plus sign is the add-on.
    barcode::test::Rendered1D upc = encoded(20, "03600029145+52495", owner);
    ASSERT_EQ(upc.encodeResult, 0);
    ASSERT_EQ(upc.fields.addOnLength, 5);
    std::vector<uint8_t> block(sizeof(barcode::BarcodeSymbol) + 64, 0);
    auto* symbol = reinterpret_cast<barcode::BarcodeSymbol*>(block.data());
    *symbol = upc.fields;
    std::memcpy(symbol->text(), upc.text.c_str(), upc.text.size() + 1);
    // addOnText() returns a pointer to const, so the cast is needed to fill in the text here.
    std::memcpy(const_cast<char*>(symbol->addOnText()), upc.addOnText.c_str(), upc.addOnText.size() + 1);
    LabelSettings s;
    const UnitMapper dots(s, 203, 203);
    const auto pieces = BarcodeText::pieces(*symbol, dots, 0, 0, upc.width, upc.height, 30);
    ASSERT_EQ(pieces.size(), 5u);
    const int m = upc.fields.moduleWidth;
    const int d = upc.fields.textWidth;
    EXPECT_EQ(pieces[0].text, "0");
    EXPECT_EQ(pieces[1].text, "36000");
    EXPECT_EQ(pieces[2].text, "29145");
    EXPECT_EQ(pieces[3].text, "2");
    EXPECT_EQ(pieces[4].text, "52495");
    // The left group starts at module 12 instead of 5 as for EAN: the first digit stands outside
    // the bars, and its 7 modules are skipped.
    EXPECT_EQ(pieces[1].x, d + 12 * m);
    EXPECT_EQ(pieces[2].x, d + 51 * m);
    EXPECT_EQ(pieces[3].x, d + 97 * m);  // the check digit in a 9-module box at 97 modules
    EXPECT_EQ(pieces[3].w, 9 * m);
    // The add-on begins after the 95 modules of the main symbol and a gap of 9, and its text box 2
    // modules further in, at module 106.
    EXPECT_EQ(pieces[4].x, (95 + 9) * m + 2 * m + d);  // over the add-on bars
    EXPECT_EQ(pieces[4].y, 0);
    EXPECT_EQ(pieces[4].w, upc.fields.rowLength - (95 + 9) * m);
}

}  // namespace
}  // namespace tolv
