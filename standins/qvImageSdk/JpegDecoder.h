#pragma once
#include <cstddef>
#include <cstdint>

#include "GreyImage.h"

// JPEG through libjpeg, read as grey. CMYK pictures are refused.
class JpegDecoder {
public:
    static bool matches(const uint8_t* data, size_t size);
    // Throws ImageError (BadPicture) for damaged or truncated files, (TooLarge) beyond the limits.
    static GreyImage decode(const uint8_t* data, size_t size);
};
