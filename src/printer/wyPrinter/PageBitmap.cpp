/*
 * Widens grey bytes into an owned opaque 32-bit bitmap; a null buffer or a side of zero or less
 * gives an empty 0 x 0 bitmap, not a null pointer.
 */
#include "src/printer/wyPrinter/PageBitmap.h"

std::unique_ptr<PageBitmap> PageBitmap::fromGrey(const uint8_t* grey, int width, int height) {
    auto bitmap = std::make_unique<PageBitmap>();
    if (!grey || width <= 0 || height <= 0) return bitmap;
    bitmap->width = width;
    bitmap->height = height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bitmap->pixels.resize(count);
    for (size_t i = 0; i < count; ++i) bitmap->pixels[i] = 0xFF000000u + grey[i] * 0x010101u;
    return bitmap;
}
