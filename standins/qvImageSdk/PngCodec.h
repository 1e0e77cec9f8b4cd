#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GreyImage.h"

// PNG through libpng's simplified interface. Colour becomes grey; transparency is laid on white.
class PngCodec {
public:
    static bool matches(const uint8_t* data, size_t size);
    // Throws ImageError (BadPicture) for damaged or truncated files, (TooLarge) beyond the limits.
    static GreyImage decode(const uint8_t* data, size_t size);
    static std::vector<uint8_t> encode(const GreyImage& image);
};
