#pragma once
#include <cstdint>

namespace tolv::barcode {

// The parameter block of the PDF417 encoder: input text and options in, symbol out.
struct Pdf417Params {
    static constexpr uint32_t kFixedRectangle = 0x01;
    static constexpr uint32_t kFixedColumns = 0x02;
    static constexpr uint32_t kFixedRows = 0x04;
    static constexpr uint32_t kUseErrorLevel = 0x10;
    static constexpr uint32_t kRawCodewords = 0x40;
    static constexpr uint32_t kInvert = 0x80;
    static constexpr uint32_t kModeAuto = 0x1000;
    static constexpr uint32_t kModeText = 0x2000;
    static constexpr uint32_t kModeBinary = 0x3000;
    static constexpr uint32_t kModeMask = 0x3000;

    const char* text;
    int16_t textLength;     // negative: up to the terminating zero
    uint8_t error;          // 0 success, 1 data too large, 2 invalid parameters
    int8_t errorLevel;      // input with kUseErrorLevel; on return the level used
    uint8_t* bitmap;        // heap, rows x rowBytes, freed by pdf417Free
    uint32_t bitmapLength;  // bytes
    uint16_t bitColumns;    // modules per row = 17 x columns + 69
    uint16_t codeRows;
    uint16_t codeColumns;
    uint16_t codewordCount;
    uint16_t codewords[928];  // [0] = length descriptor
    uint32_t options;
    float aspectRatio;  // wanted height / width
    float rowHeight;    // modules per code row

    uint32_t rowBytes() const { return (bitColumns - 1u) / 8u + 1u; }
};

}  // namespace tolv::barcode
