#pragma once
// Reads kept preview pages back through the exports, as a client would.
#include <cstdint>
#include <vector>

#include "Tolvprint.h"
#include "platform/graphics/tests/InkBox.h"

namespace tolvtest {

// One kept page as straight 0xAARRGGBB pixels (from the blue-green-red-alpha export, format 33).
struct PagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    // Grey of an opaque pixel (its red byte; the pages here are drawn in greys).
    int grey(int x, int y) const { return (at(x, y) >> 16) & 0xFF; }
    // The smallest box holding every pixel darker than `below`; width 0 when none.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Box inkBox(int below = 128) const {
        int x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y) {
            const uint32_t* row = argb.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                if (dark(row[x], below)) {
                    x0 = x < x0 ? x : x0, y0 = y < y0 ? y : y0, x1 = x > x1 ? x : x1, y1 = y > y1 ? y : y1;
                }
        }
        if (x1 < 0) return {};
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // The bands of rows holding such pixels between blank rows: the lines of a text.
    std::vector<InkBand> lines(int below = 128) const {
        return inkBands(height, [&](int y) {
            const uint32_t* row = argb.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                if (dark(row[x], below)) return true;
            return false;
        });
    }
    static bool dark(uint32_t pixel, int below) {
        return (pixel >> 24) > 0 && static_cast<int>((pixel >> 16) & 0xFF) < below;
    }
};

inline PagePixels readPage(int index) {
    PagePixels page;
    const int size = TvkGetPageImage(index, 33, nullptr);
    if (size < 4) return page;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (TvkGetPageImage(index, 33, reinterpret_cast<char*>(bytes.data())) != size) return page;
    page.width = bytes[0] << 8 | bytes[1];
    page.height = bytes[2] << 8 | bytes[3];
    // Blue, green, red, alpha: the bytes of 0xAARRGGBB words on this little-endian machine, copied
    // whole (pages of large text run to tens of millions of pixels).
    const auto* words = reinterpret_cast<const uint32_t*>(bytes.data() + 4);
    page.argb.assign(words, words + static_cast<size_t>(page.width) * page.height);
    return page;
}

// A fresh engine for each test: no printer, no job, no kept pages.
inline void resetEngine() {
    TvkAbortJob();
    TvkClosePrinter();
    TvkStartJob(1, 1, 0, 0, 0, "#!#Preview");
    TvkAbortJob();
}

}  // namespace tolvtest
