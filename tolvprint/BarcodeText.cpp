/*
 * Works out where the human-readable text of a one-dimensional barcode goes. barHeight takes the
 * text line and its gap out of a symbol's height and returns what is left for the bars. pieces
 * turns an encoded symbol, measured in dots and modules, into text boxes in label units: one
 * centred line, or for EAN/UPC the groups listed in kEanTextPieces plus a box for an add-on.
 * Neither keeps any state.
 */
#include "BarcodeText.h"

#include <cstdint>

#include "IntRange.h"
#include "barcode/EanLayout.h"
#include "barcode/EanUpc.h"

namespace tolv {

namespace {

// A kEither row applies with or without an add-on. Of a kWithoutAddOn and kWithAddOn pair exactly
// one applies, so the last digit is not returned twice.
enum AddOnCase : uint8_t { kEither, kWithoutAddOn, kWithAddOn };

// The pieces of an EAN/UPC main text: characters first..first + count - 1, left at the frame's
// left a, past the first digit's width d when afterFirstDigit, and leftModules modules on;
// widthModules modules wide, or d when 0.
struct EanTextPiece {
    uint8_t typeCode;  // 22 stands for ISBN (29) as well
    uint8_t first;
    uint8_t count;
    AddOnCase addOn;
    bool afterFirstDigit;
    uint8_t leftModules;
    uint8_t widthModules;
};

// The ranges count on the full text: 12 characters for UPC-A, 13 for EAN-13, 8 for UPC-E and
// EAN-8. substr in pieces throws when first lies past the end of the text. Row order is the order
// of the returned pieces.
constexpr EanTextPiece kEanTextPieces[] = {
    // UPC-A
    {.typeCode = 20, .first = 0, .count = 1, .addOn = kEither, .afterFirstDigit = false, .leftModules = 0, .widthModules = 0},
    {.typeCode = 20, .first = 1, .count = 5, .addOn = kEither, .afterFirstDigit = true, .leftModules = 12, .widthModules = 36},
    {.typeCode = 20, .first = 6, .count = 5, .addOn = kEither, .afterFirstDigit = true, .leftModules = 51, .widthModules = 36},
    {.typeCode = 20, .first = 11, .count = 1, .addOn = kWithoutAddOn, .afterFirstDigit = true, .leftModules = 99, .widthModules = 0},
    {.typeCode = 20, .first = 11, .count = 1, .addOn = kWithAddOn, .afterFirstDigit = true, .leftModules = 97, .widthModules = 9},
    // UPC-E
    {.typeCode = 21, .first = 0, .count = 1, .addOn = kEither, .afterFirstDigit = false, .leftModules = 0, .widthModules = 0},
    {.typeCode = 21, .first = 1, .count = 6, .addOn = kEither, .afterFirstDigit = true, .leftModules = 5, .widthModules = 43},
    {.typeCode = 21, .first = 7, .count = 1, .addOn = kWithoutAddOn, .afterFirstDigit = true, .leftModules = 55, .widthModules = 0},
    {.typeCode = 21, .first = 7, .count = 1, .addOn = kWithAddOn, .afterFirstDigit = true, .leftModules = 53, .widthModules = 9},
    // EAN-13 and ISBN
    {.typeCode = 22, .first = 0, .count = 1, .addOn = kEither, .afterFirstDigit = false, .leftModules = 0, .widthModules = 0},
    {.typeCode = 22, .first = 1, .count = 6, .addOn = kEither, .afterFirstDigit = true, .leftModules = 5, .widthModules = 43},
    {.typeCode = 22, .first = 7, .count = 6, .addOn = kEither, .afterFirstDigit = true, .leftModules = 51, .widthModules = 43},
    // EAN-8
    {.typeCode = 23, .first = 0, .count = 4, .addOn = kEither, .afterFirstDigit = false, .leftModules = 3, .widthModules = 29},
    {.typeCode = 23, .first = 4, .count = 4, .addOn = kEither, .afterFirstDigit = false, .leftModules = 35, .widthModules = 29},
};

}  // namespace

int BarcodeText::barHeight(const UnitMapper& map, int symbolHeight, int& textHeight, int textGapDots) {
    if (symbolHeight >= 1 && textHeight > 0) {
        // Two dots beyond text and gap are required so that some bar remains. With one unit per
        // dot, a text of 30 and a gap of 4, a symbol of 35 loses its text and one of 100 gets bars
        // of 66.
        if (symbolHeight < static_cast<int64_t>(textHeight) + map.unitsFromDotsY(textGapDots + 2)) {
            textHeight = 0;
        } else {
            return symbolHeight - textHeight - map.unitsFromDotsY(textGapDots);
        }
    }
    return symbolHeight;
}

std::vector<BarcodeText::Piece> BarcodeText::pieces(const barcode::BarcodeSymbol& s, const UnitMapper& map, int a,
                                                    int t, int frameWidth, int frameHeight, int textHeight) {
    std::vector<Piece> out;
    if (s.textLength == 0) return out;
    const std::string text(s.text(), s.textLength);
    const int code = s.typeCode;
    // The digit groups need at least eight characters, so an EAN/UPC symbol with five or fewer
    // gets the single line too.
    if (!barcode::EanUpc::inFamily(code) || text.size() <= 5) {
        const int w = map.unitsFromDotsX(s.textWidth);
        const int h = map.unitsFromDotsY(s.textHeight);
        // Centred across the frame and set on its bottom edge: a text of 120 in a frame of 400
        // starts at a + 140. A wider text sticks out on both sides.
        out.push_back({text, IntRange::clamp(a + (static_cast<int64_t>(frameWidth) - w) / 2),
                       IntRange::clamp(static_cast<int64_t>(t) + frameHeight - h), w, h, textHeight});
        return out;
    }
    const int d = map.unitsFromDotsX(s.textWidth);
    // Modules are multiplied before the conversion, so any rounding happens once and not per
    // module: 51 modules of 2 dots convert as 102 dots.
    auto M = [&](int n) { return map.unitsFromDotsX(n * s.moduleWidth); };
    const int T = IntRange::add(t, map.unitsFromDotsY(s.barHeight + s.textGap));
    const int H = map.unitsFromDotsY(s.textHeight);
    const bool addOn = s.addOnLength > 0;
    const int row = code == 29 ? 22 : code;  // ISBN is printed as EAN-13
    for (const EanTextPiece& p : kEanTextPieces) {
        if (p.typeCode != row || (p.addOn == kWithoutAddOn && addOn) || (p.addOn == kWithAddOn && !addOn)) continue;
        // Lefts are sums of the frame's left and widths: held in the int range near its limits.
        const int64_t left = static_cast<int64_t>(a) + (p.afterFirstDigit ? d : 0) + M(p.leftModules);
        const int width = p.widthModules ? M(p.widthModules) : d;
        out.push_back({text.substr(p.first, p.count), IntRange::clamp(left), T, width, H, H});
    }
    if (addOn) {
        const int B = barcode::EanLayout::guardLayout(code).symbolModules;
        // With B at 95 for UPC-A the add-on text starts 95 + 9 + 2 = 106 modules plus d from a.
        // Rounding aside, that is where the check digit's box of the kWithAddOn row ends (97 + 9).
        const int64_t left = static_cast<int64_t>(a) + M(B + 9) + (code == 23 ? 0 : static_cast<int64_t>(M(2)) + d);
        out.push_back({std::string(s.addOnText(), s.addOnLength), IntRange::clamp(left), t,
                       map.unitsFromDotsX(s.rowLength - (B + 9) * s.moduleWidth), H, H});
    }
    return out;
}

}  // namespace tolv
