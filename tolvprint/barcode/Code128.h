#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Code 128 (ISO/IEC 15417): any bytes; an even number of digits goes to set C alone, everything
// else through the automatic set choice with FNC4 for bytes of 128 and more.
class Code128 {
public:
    static constexpr uint8_t kTypeCode = 28;
    static constexpr uint8_t kStartA = 103, kStartB = 104, kStartC = 105;
    static constexpr uint8_t kCodeA = 101, kCodeB = 100, kCodeC = 99, kShift = 98;

    static int encodeCode128(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
    static int encodeCode128C(BarcodeSymbol* symbol, const uint8_t* data, int length);
    static int encodeCode128Auto(BarcodeSymbol* symbol, const uint8_t* data, int length);

    // Symbol values (start, data, check; no stop) of the automatic encoding, for tests.
    // Returns their count, or -1 when `capacity` is too small.
    static int autoValues(const uint8_t* data, int length, uint8_t* values, int capacity, uint8_t* scratch);
    static uint32_t autoScratchBytes(int length);

private:
    static int finish(BarcodeSymbol* symbol, uint8_t* values, int count, char* pattern, uint16_t requested);
};

}  // namespace tolv::barcode
