#pragma once
#include <cstdint>
#include <vector>

namespace tolv::barcode {

struct Pdf417Segment {
    char type;  // 'N' numeric, 'T' text, 'B' binary
    int start;  // offsets in the text, end exclusive
    int end;
    int length() const { return end - start; }
};

// Cuts the text into numeric, text and binary segments and merges small ones.
class Pdf417Segmenter {
public:
    static bool isTextByte(uint8_t b) { return (b >= 32 && b <= 126) || b == 9 || b == 10 || b == 13; }
    // mode: 0 or 0x1000 automatic, 0x2000 text, 0x3000 binary.
    static std::vector<Pdf417Segment> pdf417SplitSegments(const uint8_t* text, int length, uint32_t mode);

private:
    static void addPieces(std::vector<Pdf417Segment>& out, const uint8_t* text, int from, int to, uint32_t mode);
    static bool mergeOnce(std::vector<Pdf417Segment>& s);
};

}  // namespace tolv::barcode
