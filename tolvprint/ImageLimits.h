#pragma once
#include <cstdint>

namespace tolv {

// No caller size makes the engine allocate without bound: pictures and pages stay within
// these (the graphics layer's own limits).
constexpr int kMaxPictureSide = 20000;
constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;

inline bool pictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace tolv
