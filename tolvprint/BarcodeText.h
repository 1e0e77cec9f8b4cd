#pragma once
#include <string>
#include <vector>

#include "UnitMapper.h"
#include "barcode/BarcodeSymbol.h"

namespace tolv {

// The geometry of a one-dimensional barcode item's human-readable text, in label units.
class BarcodeText {
public:
    // One piece of text and the box it is centred in, in the symbol's unturned frame.
    struct Piece {
        std::string text;
        int x = 0, y = 0, w = 0, h = 0;
        int fontHeight = 0;
    };

    // The bar height for a symbol frame of symbolHeight with a text line of textHeight (both
    // units); textHeight becomes 0 when the line does not fit with the gap.
    static int barHeight(const UnitMapper& map, int symbolHeight, int& textHeight, int textGapDots);

    // The pieces of an encoded symbol placed with its frame's left-top (a, t) and size
    // (frameWidth x frameHeight): EAN/UPC digits in their groups and the add-on above its bars,
    // any other symbol one centred line of the item's text height.
    static std::vector<Piece> pieces(const barcode::BarcodeSymbol& symbol, const UnitMapper& map, int a, int t,
                                     int frameWidth, int frameHeight, int textHeight);
};

}  // namespace tolv
