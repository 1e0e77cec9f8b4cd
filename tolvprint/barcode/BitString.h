#pragma once
#include <cstdint>

namespace tolv::barcode {

// A bit string: bit count and packed bytes, most significant bit first.
struct BitString {
    uint32_t count = 0;
    uint8_t* bytes = nullptr;

    bool bit(uint32_t i) const { return (bytes[i >> 3] >> (7 - (i & 7))) & 1; }
};

// Reverses the order of the string's bits in place (the bytes it points at change).
void reverseBitString(BitString s);

}  // namespace tolv::barcode
