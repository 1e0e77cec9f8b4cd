#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"

namespace tolv::barcode {

// Codabar: start and stop letters A..D (lower case accepted), data from "0123456789-$:/.+".
class Codabar {
public:
    static constexpr uint8_t kTypeCode = 26;
    static int encodeCodabar(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length);
};

}  // namespace tolv::barcode
