#pragma once
#include "platform/graphics/Canvas.h"

namespace platform::graphics {

// Paths of label shapes that Canvas does not build itself.
class LabelPaths {
public:
    // A closed rectangle with elliptical corners of radii rx, ry (each limited to half its side),
    // built as four arcs and four lines starting with the top-left arc, which starts
    // startTrimDegrees before 180 degrees. Replaces the current path.
    static void roundRectPath(Canvas& canvas, double x, double y, double w, double h, double rx, double ry,
                              double startTrimDegrees = 0);
};

}  // namespace platform::graphics
