#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolv {

// The compressed 1-bit page format of raw printing: operations 0xA0-0xDF describing the page
// line by line, a line being (width + 7) / 8 bytes, a set bit a black dot, the most significant
// bit the leftmost dot.
class PagePackage {
public:
    // Translates into the raster commands of printers of kind 5 and above (raster lines 1F 2B,
    // repeats 1F 2E, feeds 1B 4A, end 0E). False, with `commands` empty, when the package is
    // invalid or yields no command.
    static bool decodePagePackage(const uint8_t* package, size_t length, int width, std::vector<uint8_t>& commands);

    // Decodes into packed 1-bit rows of (width + 7) / 8 bytes. False when the package is invalid,
    // has no line, the width is not above 0, or the page would pass the picture limits.
    static bool decodePagePackageImage(const uint8_t* package, size_t length, int width, std::vector<uint8_t>& rows,
                                       int& lineCount);
};

}  // namespace tolv
