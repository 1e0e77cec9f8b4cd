#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/graphics/Picture.h"

namespace tolv {

// Pixel buffers of the image exports, by their ImageFormatCode (the codes that go in).
class ImageBuffer {
public:
    // False when the buffer makes no picture: null data, length <= 0, sourceWidth <= 0 (but for
    // 93), a stride below the row bytes, no whole row, an unknown format, a file that does not
    // decode, or a picture beyond 20000 dots a side or 64 Mi pixels. Sizes are computed in 64
    // bits and every read stays inside the length.
    static bool decodeImageBuffer(const void* data, int length, int format, int sourceWidth, int sourceStride,
                       platform::graphics::Picture& out);
    // Packed 1-bit rows of `stride` bytes to a picture; setIsBlack false for kBitsSetWhite.
    static platform::graphics::Picture fromBits(const uint8_t* rows, int width, int height, size_t stride,
                                                bool setIsBlack);
};

}  // namespace tolv
