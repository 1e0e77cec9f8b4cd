#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

// The smallest box holding every pixel darker than the threshold; all -1 when there is none.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const InkBox&) const = default;
    bool empty() const { return left < 0; }
};

inline InkBox inkBox(const std::vector<uint8_t>& grey, int width, int height, int x0 = 0, int y0 = 0, int x1 = -1,
                     int y1 = -1, uint8_t threshold = 128) {
    if (x1 < 0) x1 = width - 1;
    if (y1 < 0) y1 = height - 1;
    InkBox box;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (grey[static_cast<size_t>(y) * width + x] < threshold) {
                if (box.left < 0 || x < box.left) box.left = x;
                if (box.right < x) box.right = x;
                if (box.top < 0) box.top = y;
                box.bottom = y;
            }
    return box;
}

// A run of rows holding ink between blank rows (first and last row): one line of a drawn text.
struct InkBand {
    int top = 0, bottom = 0;
    int height() const { return bottom - top + 1; }
};

// The bands of a picture of `height` rows, top to bottom; rowHasInk(y) tells whether row y holds ink.
template <typename RowHasInk>
std::vector<InkBand> inkBands(int height, RowHasInk rowHasInk) {
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < height; ++y) {
        const bool ink = rowHasInk(y);
        if (ink && !inBand) bands.push_back({y, y});
        if (ink) bands.back().bottom = y;
        inBand = ink;
    }
    return bands;
}

inline std::vector<InkBand> inkBands(const std::vector<uint8_t>& grey, int width, int height, uint8_t threshold = 128) {
    return inkBands(height, [&](int y) {
        const uint8_t* row = grey.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            if (row[x] < threshold) return true;
        return false;
    });
}

inline std::ostream& operator<<(std::ostream& out, const InkBox& b) {
    return out << "{" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "}";
}
