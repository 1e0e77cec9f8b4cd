#pragma once
#include <cstdint>

namespace tolv::barcode {

// Reed-Solomon error correction of PDF417 over GF(929): generator polynomial with roots 3^1..3^k.
class Pdf417ErrorCorrection {
public:
    // Appends 2^(level+1) error-correction codewords behind codewords[0..count-1]
    // (a level outside 0..8 is taken as 0).
    static void pdf417ErrorCorrection(uint16_t* codewords, int count, int level);
    // Coefficients c0..c(k-1) of x^k + c(k-1)x^(k-1) + ... + c0 (the ISO/IEC 15438 tables).
    static void coefficients(int level, uint16_t* out);
};

}  // namespace tolv::barcode
