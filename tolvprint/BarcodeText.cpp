#include "BarcodeText.h"

#include <cstdint>

#include "IntRange.h"

namespace tolv {

int BarcodeText::barHeight(const UnitMapper& map, int symbolHeight, int& textHeight, int textGapDots) {
    if (symbolHeight >= 1 && textHeight > 0) {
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
    const bool ean = (code >= 20 && code <= 23) || code == 29;
    if (!ean || text.size() <= 5) {
        const int w = map.unitsFromDotsX(s.textWidth);
        const int h = map.unitsFromDotsY(s.textHeight);
        out.push_back({text, IntRange::clamp(a + (static_cast<int64_t>(frameWidth) - w) / 2),
                       IntRange::clamp(static_cast<int64_t>(t) + frameHeight - h), w, h, textHeight});
        return out;
    }
    const int d = map.unitsFromDotsX(s.textWidth);
    auto M = [&](int n) { return map.unitsFromDotsX(n * s.moduleWidth); };
    const int T = IntRange::add(t, map.unitsFromDotsY(s.barHeight + s.textGap));
    const int H = map.unitsFromDotsY(s.textHeight);
    const bool addOn = s.addOnLength > 0;
    // Lefts are sums of the frame's left and widths: held in the int range near its limits.
    auto piece = [&](size_t from, size_t count, int64_t left, int width) {
        out.push_back({text.substr(from, count), IntRange::clamp(left), T, width, H, H});
    };
    const int64_t ad = static_cast<int64_t>(a) + d;
    switch (code) {
    case 20:  // UPC-A
        piece(0, 1, a, d);
        piece(1, 5, ad + M(12), M(36));
        piece(6, 5, ad + M(51), M(36));
        if (addOn) piece(11, 1, ad + M(97), M(9));
        else piece(11, 1, ad + M(99), d);
        break;
    case 21:  // UPC-E
        piece(0, 1, a, d);
        piece(1, 6, ad + M(5), M(43));
        if (addOn) piece(7, 1, ad + M(53), M(9));
        else piece(7, 1, ad + M(55), d);
        break;
    case 23:  // EAN-8
        piece(0, 4, static_cast<int64_t>(a) + M(3), M(29));
        piece(4, 4, static_cast<int64_t>(a) + M(35), M(29));
        break;
    default:  // EAN-13 and ISBN
        piece(0, 1, a, d);
        piece(1, 6, ad + M(5), M(43));
        piece(7, 6, ad + M(51), M(43));
        break;
    }
    if (addOn) {
        const int B = code == 21 ? 51 : (code == 23 ? 67 : 95);
        const int64_t left = static_cast<int64_t>(a) + M(B + 9) + (code == 23 ? 0 : static_cast<int64_t>(M(2)) + d);
        out.push_back({std::string(s.addOnText(), s.addOnLength), IntRange::clamp(left), t,
                       map.unitsFromDotsX(s.rowLength - (B + 9) * s.moduleWidth), H, H});
    }
    return out;
}

}  // namespace tolv
