#pragma once
#include <cstdint>

#include "BitString.h"

namespace tolv::barcode {

// A write position in packed bytes; every write advances the position by the bits written.
class BitCursor {
public:
    uint32_t pos = 0;
    uint8_t* bytes = nullptr;

    BitCursor() = default;
    BitCursor(uint8_t* b, uint32_t p) : pos(p), bytes(b) {}

    void writeBits(int n, uint32_t value);
    void appendBytes(uint32_t n, const uint8_t* src);
    void copyBitsScaled(const BitString& s, uint32_t from, int scale);
    // Copies bits [from, from + n) of s, each repeated scale times.
    void copyBitRange(const BitString& s, uint32_t from, uint32_t n, int scale);
    void setBitRun(uint32_t n) { fillRun(n, true); }
    void clearBitRun(uint32_t n) { fillRun(n, false); }

private:
    void fillRun(uint32_t n, bool ones);
};

}  // namespace tolv::barcode
