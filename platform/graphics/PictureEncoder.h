#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/Picture.h"

namespace platform::graphics {

// Picture files written in memory: PNG with libpng, BMP by hand. Thread-safe. Throws
// GraphicsError (BadArgument for an empty size or one that does not match the pixels,
// TooLarge beyond the limits or when libpng fails).
class PictureEncoder {
public:
    // PNG, 8-bit grey, from width x height bytes, rows top to bottom.
    static std::vector<uint8_t> pngGrey(const std::vector<uint8_t>& grey, int width, int height);
    // PNG, 8-bit RGBA, from straight ARGB pixels.
    static std::vector<uint8_t> pngRgba(const Picture& picture);
    // The same from rows of width straight ARGB words, strideWords apart.
    static std::vector<uint8_t> pngRgba(const uint32_t* argb, int width, int height, int strideWords);
    // BMP, 8 bits with a grey palette, top-down rows.
    static std::vector<uint8_t> bmpGrey(const std::vector<uint8_t>& grey, int width, int height);
};

}  // namespace platform::graphics
