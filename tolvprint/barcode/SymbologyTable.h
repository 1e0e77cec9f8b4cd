#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Registration table of the one-dimensional symbologies: one row per type code.
// Adding a symbology is one encoder file and one row here.
struct Symbology1D {
    uint8_t typeCode;
    const char* name;
    int (*encode)(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
    bool eanFamily;  // EAN/UPC text layout and guard renderer
};

class SymbologyTable {
public:
    static constexpr uint8_t kFallbackType = 25;  // unknown type codes are Interleaved 2 of 5

    // The row of a type code; unknown codes give the fallback row.
    static const Symbology1D& find(int typeCode);
};

}  // namespace tolv::barcode
