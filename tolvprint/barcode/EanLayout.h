#pragma once

#include "BarcodeSymbol.h"
#include "BitCanvas.h"

namespace tolv::barcode {

// Text layout and guard-bar renderer of EAN/UPC symbols that show their digits: room for the first
// digit left of the start guard (and the check digit right of UPC symbols), guards reaching into the text.
class EanLayout {
public:
    struct GuardGroup {
        int firstModule;
        int modules;
    };

    static void layoutEanText(BarcodeSymbol* symbol);
    // 0, or 1 when the add-on does not fit.
    static int renderEanGuardRows(BarcodeSymbol* symbol, BitCanvas* canvas);
    // Guard groups of a type code; returns their count.
    static int guardGroups(int typeCode, GuardGroup groups[3]);
    // Left margin in dots before the start guard.
    static int leftMargin(const BarcodeSymbol* symbol);
};

}  // namespace tolv::barcode
