#pragma once
#include "platform/graphics/Picture.h"
#include "platform/graphics/Surface.h"

namespace platform::graphics {

// Whole-picture pixel work for pictures drawn on labels. Thread-safe; the input is not changed.
class PictureOps {
public:
    // The picture laid on white (opaque result) and turned clockwise by quarterTurns (any int,
    // taken mod 4); a quarter or three-quarter turn swaps width and height.
    static Picture turnedOnWhite(const Picture& picture, int quarterTurns);
    // The picture laid on white and made grey (greyOf) in an opaque surface, for drawing; with
    // 1 <= threshold <= 255 every grey below threshold becomes black and every other white.
    // threshold 256 gives grey only.
    static Surface greyThresholdedSurface(const Picture& picture, int threshold);
};

}  // namespace platform::graphics
