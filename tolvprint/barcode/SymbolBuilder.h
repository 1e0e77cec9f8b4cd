#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// What every one-dimensional encoder shares: reserving the human-readable text and the pattern
// scratch behind the symbol's fixed fields, and turning an element pattern string into the bar row.
class SymbolBuilder {
public:
    // Grows the symbol so that the texts and a scratch area follow the fixed fields; stores both
    // lengths; returns the scratch address or null when the arena is full.
    static char* reserveSymbolText(BarcodeSymbol* symbol, int textLength, int addOnLength, uint32_t scratch);

    // Two-width pattern ('1' narrow, other digits wide) into the bar row; 0 or 4 (arena full).
    static int sizeTwoWidthPattern(BarcodeSymbol* symbol, const char* pattern, uint16_t requestedWidth);
    // Module pattern ('1'..'9' modules) into the bar row; 0, 4 (bad character or arena full).
    static int sizeModulePattern(BarcodeSymbol* symbol, const char* pattern, uint16_t requestedWidth);

    // Copies text into the symbol's text area, bytes below 32 or above 126 shown as a space.
    static void copyText(BarcodeSymbol* symbol, const uint8_t* data, int length);

private:
    static int writeRow(BarcodeSymbol* symbol, const char* pattern, int narrow, int wide, bool twoWidth,
                        uint32_t totalDots);
};

}  // namespace tolv::barcode
