#pragma once
// Reads kept preview pages back through the exports, as a client would.
#include <cstdint>
#include <vector>

#include "Tolvprint.h"

namespace tolvtest {

// One kept page as straight 0xAARRGGBB pixels (from the format-32 export).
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
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((at(x, y) >> 24) > 0 && grey(x, y) < below) {
                    x0 = x < x0 ? x : x0, y0 = y < y0 ? y : y0, x1 = x > x1 ? x : x1, y1 = y > y1 ? y : y1;
                }
        if (x1 < 0) return {};
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
};

inline PagePixels readPage(int index) {
    PagePixels page;
    const int size = TvkGetPageImage(index, 32, nullptr);
    if (size < 4) return page;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (TvkGetPageImage(index, 32, reinterpret_cast<char*>(bytes.data())) != size) return page;
    page.width = bytes[0] << 8 | bytes[1];
    page.height = bytes[2] << 8 | bytes[3];
    page.argb.resize(static_cast<size_t>(page.width) * page.height);
    for (size_t i = 0; i < page.argb.size(); ++i) {
        const uint8_t* p = bytes.data() + 4 + i * 4;
        page.argb[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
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
