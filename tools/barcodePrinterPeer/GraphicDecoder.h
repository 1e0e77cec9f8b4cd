#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bpeer {

// A 1-bit picture as the printer keeps it: rows of bytesPerRow bytes, top row first, the
// leftmost dot in the most significant bit, a 1 bit printed black.
struct Graphic {
    uint32_t bytesPerRow = 0;
    uint32_t rows = 0;
    std::vector<uint8_t> bits;

    bool ink(uint32_t x, uint32_t y) const { return bits[size_t(y) * bytesPerRow + x / 8] & (0x80 >> (x % 8)); }
    // 8-bit grey, white background, black ink: what a reader of printed labels sees.
    std::vector<uint8_t> grey(uint32_t border = 0) const;
};

// The printer's own reading of graphic data sent in its compressed hexadecimal form: hex digits,
// repeat letters G..Y (1..19) and g..y (20..380) and z (400) before a digit, "," (the rest of the
// row is 0), "!" (the rest of the row is 1), ":" (the row before again), line ends ignored.
// totalBytes / bytesPerRow rows are expected; nothing when the text is malformed or does not
// fill them exactly.
std::optional<Graphic> decodeCompressedHex(const std::string& text, uint32_t totalBytes, uint32_t bytesPerRow);

}  // namespace bpeer
