#pragma once

namespace tolv::barcode {

// A piece of the text that one compaction mode encodes.
struct Pdf417Segment {
    char type;  // 'N' numeric, 'T' text, 'B' binary
    int start;  // offsets in the text, end exclusive
    int end;
    int length() const { return end - start; }
};

}  // namespace tolv::barcode
