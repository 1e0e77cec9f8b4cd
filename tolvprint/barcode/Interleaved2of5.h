#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Interleaved 2 of 5 (ISO/IEC 16390): an even number of digits, no check digit added.
class Interleaved2of5 {
public:
    static constexpr uint8_t kTypeCode = 25;
    static int encodeInterleaved2of5(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
};

}  // namespace tolv::barcode
