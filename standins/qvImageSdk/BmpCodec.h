#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GreyImage.h"

// Windows BMP files, read and written by hand. Read: 1, 4, 8 bits with a palette, 24 and 32 bits,
// uncompressed (32 bits also with bit fields in the usual blue-green-red order), bottom-up or
// top-down. Written: 8-bit grey with a grey palette.
class BmpCodec {
public:
    static bool matches(const uint8_t* data, size_t size);
    // Throws ImageError (BadPicture) for damaged or truncated files, (TooLarge) beyond the limits.
    static GreyImage decode(const uint8_t* data, size_t size);
    static std::vector<uint8_t> encode(const GreyImage& image);
};
