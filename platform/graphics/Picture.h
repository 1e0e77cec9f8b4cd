#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::graphics {

// A decoded picture: straight (not premultiplied) 0xAARRGGBB pixels, rows top to bottom.
// Pictures read from an indexed file (BMP of 1, 4 or 8 bits, GIF) also keep their palette and
// one index per pixel, so a caller that works on palette indices gets them unchanged.
struct Picture {
    // Every picture and surface of the layer stays within these limits, so no file or caller
    // size can make the layer allocate without bound.
    static constexpr int kMaxSide = 20000;
    static constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;     // width x height
    int sourceBits = 32;            // bits per pixel of the file (1, 4, 8, 16, 24, 32)
    std::vector<uint32_t> palette;  // the file's colours (0xFFRRGGBB, or with alpha for GIF); empty when direct
    std::vector<uint8_t> indices;   // width x height palette indices; empty when direct

    // Throws GraphicsError: BadArgument for a size below 0, TooLarge beyond the limits.
    static void checkSize(int64_t width, int64_t height);
    // A picture of one colour. Checks the size.
    static Picture filled(int width, int height, uint32_t argb);

    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    bool indexed() const { return !indices.empty(); }
    // One grey byte per pixel (0.299 R + 0.587 G + 0.114 B, rounded), each pixel first laid on
    // white by its alpha: transparent pixels become 255.
    std::vector<uint8_t> greyOnWhite() const;
};

// The grey of a colour, the rule above.
uint8_t greyOf(uint32_t argbStraight);
// The colour laid on white by its alpha: an opaque 0xFFRRGGBB.
uint32_t onWhite(uint32_t argbStraight);

}  // namespace platform::graphics
