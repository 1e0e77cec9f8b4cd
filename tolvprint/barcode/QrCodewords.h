#pragma once
#include <cstdint>

namespace tolv::barcode {

// Splits the data codewords into blocks, adds each block's Reed-Solomon parity and interleaves.
class QrCodewords {
public:
    // data: dataCodewords(version, level) bytes; out: totalCodewords(version) bytes, interleaved.
    // The codec state lives in an arena block for the duration; false when the arena is full.
    static bool qrEncodeBlocks(const uint8_t* data, int version, int level, uint8_t* out);
};

}  // namespace tolv::barcode
