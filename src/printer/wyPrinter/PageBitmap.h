#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tolvprint/Tolvprint.h"

// A rendered page as a 32-bit bitmap, for the printers driven through the print spooler: what
// page rendering hands to cPrinter::drawImageBitmap (as a PageBitmap**, the address of the
// caller's pointer) and what the printer draws with TvkDrawBitmap. It owns its pixels.
struct PageBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

    // One grey byte a pixel (width x height, rows top to bottom) as opaque grey pixels
    // 0xFF000000 + grey x 0x010101.
    static std::unique_ptr<PageBitmap> fromGrey(const uint8_t* grey, int width, int height);
    // The bitmap as Tolvprint's header describes it; valid while this object lives unchanged.
    TvkBitmap view() const { return TvkBitmap{width, height, 0, pixels.data()}; }
};
