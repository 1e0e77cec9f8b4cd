#pragma once
#include <cstdint>

namespace tolv::barcode {

// The four byte lookup tables of the bit-string primitives.
class BitTables {
public:
    static const uint8_t kHighMask[9];   // high k bits set
    static const uint8_t kLowMask[9];    // low k bits set
    static const uint8_t kPopCount[256];
    static const uint8_t kReverse[256];

    // Number of set bits among the low n bits of value.
    static int countSetBits(int n, uint32_t value);
};

}  // namespace tolv::barcode
