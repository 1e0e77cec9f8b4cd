/*
 * Packs an image of one byte a pixel into a zeroed 1-bit page, row by row, setting a bit for each
 * pixel that is not 255.
 */
#include "src/printer/MonoBitmap.h"

#include <cstdlib>

#include "src/printer/PrintDataEncoder.h"

uint8_t* imageToMonoBitmap(const uint8_t* pixels, int width, int height) {
    const size_t stride = printRowStride(width);
    const size_t rows = height > 0 ? static_cast<size_t>(height) : 0;
    // malloc'd: the printer object that takes the page over releases it with free.
    const size_t bytes = rows * stride;
    // At least one byte is requested, so null can only mean that memory ran out.
    auto* out = static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1));
    if (!out) return nullptr;
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* src = pixels + y * static_cast<size_t>(width);
        uint8_t* dst = out + y * stride;
        for (int x = 0; x < width; ++x) {
            // Pixel 10 sets mask 0x20 in byte 1.
            if (src[x] != 255) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}
