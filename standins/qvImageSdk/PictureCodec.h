#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "GreyImage.h"
#include "ImageError.h"

namespace platform::graphics {
class GraphicsError;
}

// Pictures in and out of the library, through the project's graphics layer: a client's Base64
// picture (PNG, JPEG, BMP, GIF or TIFF, told by its first bytes) becomes a grey picture with
// transparency laid on white; grey pictures are written as PNG or 8-bit grey BMP.
class PictureCodec {
public:
    // Throws ImageError: BadPicture for bad Base64, an unknown format or a damaged file,
    // TooLarge beyond the size limits.
    static GreyImage decodeBase64(std::string_view base64);
    static GreyImage decode(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> png(const GreyImage& image);
    static std::vector<uint8_t> bmp(const GreyImage& image);
    // The layer's failure as this library's code.
    static ImageError translate(const platform::graphics::GraphicsError& error);
};
