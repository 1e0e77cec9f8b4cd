#pragma once
#include <cstdint>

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
    // One family member: the modules of its main symbol and the guard groups whose bars reach
    // halfway into the text line.
    struct GuardLayout {
        uint8_t typeCode;
        int symbolModules;
        GuardGroup groups[3];
        int groupCount;
    };

    static void layoutEanText(BarcodeSymbol* symbol);
    // 0, or 1 when the add-on does not fit.
    static int renderEanGuardRows(BarcodeSymbol* symbol, BitCanvas* canvas);
    // The layout of a type code; ISBN (and any code outside the family) is laid out as EAN-13.
    static const GuardLayout& guardLayout(int typeCode);
    // Left margin in dots before the start guard.
    static int leftMargin(const BarcodeSymbol* symbol);
};

}  // namespace tolv::barcode
