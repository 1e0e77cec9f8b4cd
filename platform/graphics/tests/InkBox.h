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

inline std::ostream& operator<<(std::ostream& out, const InkBox& b) {
    return out << "{" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "}";
}
