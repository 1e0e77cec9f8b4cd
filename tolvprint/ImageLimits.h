#pragma once
#include <cstdint>

#include "platform/graphics/Picture.h"

namespace tolv {

// No caller size makes the engine allocate without bound: pictures and pages stay within the
// graphics layer's limits (20000 dots a side, 64 Mi pixels).
inline bool pictureSizeAllowed(int64_t width, int64_t height) {
    using platform::graphics::Picture;
    return width > 0 && height > 0 && width <= Picture::kMaxSide && height <= Picture::kMaxSide &&
           width * height <= Picture::kMaxPixels;
}

}  // namespace tolv
