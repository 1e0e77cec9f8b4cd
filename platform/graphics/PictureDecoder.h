#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Picture.h"

namespace platform::graphics {

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Tiff };

// Decodes picture files held in memory. The format is told by the file's first bytes, never by
// a name. Every field of the file is untrusted: sizes are checked against Picture's limits
// before anything is allocated, and reads stay inside the given bytes.
// Served: BMP (own reader: 1, 4, 8 bits with palette, 16 bits 5-5-5, 24 and 32 bits,
// uncompressed or 32-bit bit fields, bottom-up or top-down, the old 12-byte header), PNG
// (libpng, every colour type, tRNS), JPEG (libjpeg: grey, YCbCr, RGB; CMYK refused), GIF
// (libgif: the first frame on the logical screen, transparency), TIFF (libtiff: whatever its
// RGBA reader takes). Thread-safe: no state is shared between calls.
class PictureDecoder {
public:
    static PictureFormat formatOf(const uint8_t* data, size_t size);
    // Throws GraphicsError: BadPicture (unknown format, damaged or truncated file; the text names
    // the format and the reason), TooLarge (beyond the limits).
    static Picture decode(const uint8_t* data, size_t size);
    static Picture decode(const std::vector<uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }
};

}  // namespace platform::graphics
