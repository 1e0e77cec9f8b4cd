#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::graphics::bench {

// The work of the label drawing library's benchmarks done directly with cairo and pango, so a
// benchmark can show the library's own cost beside it. Pages are white ARGB32, written as PNG.
class CairoReference {
public:
    // A picture (straight 0xAARRGGBB) made grey and thresholded, scaled with the best filter into
    // a box at the page's top-left corner.
    static std::vector<uint8_t> picturePage(const std::vector<uint32_t>& argb, int width, int height, int threshold,
                                            int pageWidth, int pageHeight, int boxWidth, int boxHeight);

    // Packed 1-bit rows (set = black, msb leftmost) placed at (x, y), one dot a bit.
    struct Bits {
        const uint8_t* rows;
        int width, height, stride;
        int x, y;
    };
    // A label: a text line in a box (pango, the named family, a size in dots), a rectangle
    // outline, and two symbols.
    static std::vector<uint8_t> labelPage(int pageWidth, int pageHeight, const std::string& text,
                                          const std::string& family, double sizeDots, int textX, int textY,
                                          const Bits& first, const Bits& second, int rectX, int rectY, int rectW,
                                          int rectH, int lineWidth);
};

}  // namespace platform::graphics::bench
