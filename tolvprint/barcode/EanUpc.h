#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// The EAN/UPC family behind the dispatcher: UPC-A (20), UPC-E (21), EAN-13 (22), EAN-8 (23) and
// ISBN (29), with 2- and 5-digit add-ons. 0, 1 (type outside the family), 2 (invalid data), 4 (arena).
class EanUpc {
public:
    static int encodeEanUpc(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
    static bool inFamily(int typeCode) { return (typeCode >= 20 && typeCode <= 23) || typeCode == 29; }
};

}  // namespace tolv::barcode
