#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/graphics/Picture.h"

namespace tolv {

// Pixel buffers of the image exports, by format code: 1 and 2 packed 1-bit rows (a set bit is
// black, or white for 2), 32 RGBA, 33 BGRA, 34 RGB and an ignored byte, 35 BGR and an ignored
// byte, 90 a page package (sourceWidth is its width in dots), 93 a picture file.
class ImageBuffer {
public:
    // False when the buffer makes no picture: null data, length <= 0, sourceWidth <= 0 (but for
    // 93), a stride below the row bytes, no whole row, an unknown format, a file that does not
    // decode, or a picture beyond 20000 dots a side or 64 Mi pixels. Sizes are computed in 64
    // bits and every read stays inside the length.
    static bool decode(const void* data, int length, int format, int sourceWidth, int sourceStride,
                       platform::graphics::Picture& out);
    // Packed 1-bit rows of `stride` bytes to a picture; setIsBlack false for format 2.
    static platform::graphics::Picture fromBits(const uint8_t* rows, int width, int height, size_t stride,
                                                bool setIsBlack);
};

}  // namespace tolv
