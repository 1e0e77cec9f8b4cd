#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Code 39 (ISO/IEC 16388): the 43-character set, no check character; data enclosed in '*' is
// taken without them and shown with them.
class Code39 {
public:
    static constexpr uint8_t kTypeCode = 24;
    static int encodeCode39(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
};

}  // namespace tolv::barcode
