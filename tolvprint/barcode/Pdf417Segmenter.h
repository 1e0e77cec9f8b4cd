#pragma once
#include <cstdint>
#include <vector>

#include "Pdf417Segment.h"

namespace tolv::barcode {

// Cuts the text into numeric, text and binary segments and merges small ones.
class Pdf417Segmenter {
public:
    static bool isTextByte(uint8_t b) { return (b >= 32 && b <= 126) || b == 9 || b == 10 || b == 13; }
    // mode: the option bits, of which only the segmentation mode (Pdf417Params::kModeMask) counts.
    static std::vector<Pdf417Segment> pdf417SplitSegments(const uint8_t* text, int length, uint32_t mode);

private:
    static void addPieces(std::vector<Pdf417Segment>& out, const uint8_t* text, int from, int to, uint32_t mode);
    static bool mergeOnce(std::vector<Pdf417Segment>& s);
};

}  // namespace tolv::barcode
