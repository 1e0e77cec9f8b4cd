#pragma once
#include <cstdint>

namespace tolv::barcode {

// Splits the data codewords into blocks, adds each block's Reed-Solomon parity and interleaves.
class QrCodewords {
public:
    // data: dataCodewords(version, level) bytes; out: totalCodewords(version) bytes, interleaved.
    // The codec state lives in an arena block for the duration; false when the arena is full.
    static bool qrEncodeBlocks(const uint8_t* data, int version, int level, uint8_t* out);
    // The segment's interleaved codewords (data, then error correction) at version and level, in
    // an arena block that `block` names for the caller to free; null when the bit stream does not
    // fit or the arena is full.
    static const uint8_t* qrBuildCodewords(const uint8_t* data, int length, int mode, int version, int level,
                                           void*& block);
};

}  // namespace tolv::barcode
