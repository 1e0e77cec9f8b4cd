#pragma once
#include <cstdint>
#include <vector>

#include "Pdf417Segmenter.h"

namespace tolv::barcode {

// The three compaction modes of PDF417 and the assembly of segments into data codewords.
// Each appends to codewords[*count...] and returns false when the count would exceed 926.
class Pdf417Compaction {
public:
    static constexpr int kMaxCodewords = 926;

    static bool pdf417Assemble(const uint8_t* text, const std::vector<Pdf417Segment>& segments, uint16_t* codewords,
                               int* count);
    static bool pdf417TextCompaction(const uint8_t* bytes, int length, uint16_t* codewords, int* count);
    static bool pdf417ByteCompaction(const uint8_t* bytes, int length, uint16_t* codewords, int* count);
    static bool pdf417NumericCompaction(const uint8_t* digits, int length, uint16_t* codewords, int* count);

    enum SubMode { kUpper = 0, kLower = 1, kMixed = 2, kPunct = 3 };
    // Value of a byte in a sub-mode, -1 when it is not in that sub-mode's set.
    static int pdf417TextValue(uint8_t byte, int subMode);
};

}  // namespace tolv::barcode
