#include "ItemPlacement.h"

#include <cstdint>
#include <utility>

namespace tolv {

void ItemPlacement::placeItemInBox(const LabelSettings& s, int& x, int& y, int& w, int& h, int contentWidth,
                                   int contentHeight) {
    if (s.itemOrientation & 1) std::swap(contentWidth, contentHeight);
    // 64-bit sums: caller boxes near the int limits must not wrap.
    const long long dx = s.horizontalAlignment == 1 ? (static_cast<long long>(w) - contentWidth) / 2
                         : s.horizontalAlignment == 2 ? static_cast<long long>(w) - contentWidth
                                                      : 0;
    const long long dy = s.verticalAlignment == 1 ? (static_cast<long long>(h) - contentHeight) / 2
                         : s.verticalAlignment == 2 ? static_cast<long long>(h) - contentHeight
                                                    : 0;
    auto clamp = [](long long v) { return static_cast<int>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); };
    x = clamp(x + dx);
    y = clamp(y + dy);
    w = contentWidth;
    h = contentHeight;
}

}  // namespace tolv
