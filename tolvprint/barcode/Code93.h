#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Code 93 in full ASCII: every byte below 128 as one or two characters, then the C and K
// check characters that the symbology requires.
class Code93 {
public:
    static constexpr uint8_t kTypeCode = 27;
    static int encodeCode93(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);

    // The one or two Code 93 character values (0..46) of a byte below 128; returns their count.
    static int mapByte(uint8_t byte, uint8_t values[2]);
    // Check character over values: weights 1..maxWeight cycling from the right, modulo 47.
    static uint8_t checkValue(const uint8_t* values, int count, int maxWeight);
};

}  // namespace tolv::barcode
