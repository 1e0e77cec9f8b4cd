#pragma once
#include <cstdint>

#include "platform/graphics/Canvas.h"

namespace platform::graphics {

// Turns what is drawn by quarter turns about a box's centre while it is in scope; the canvas
// state is restored at its end. For a quarter or three-quarter turn the box is first turned
// about its centre (x += (w - h) / 2, y += (h - w) / 2, w and h swapped, integer halves), so
// content laid out in that box appears in the original box, turned clockwise.
class RotatedTransform {
public:
    RotatedTransform(Canvas& canvas, int quarterTurns, int& x, int& y, int& w, int& h) : m_canvas(canvas) {
        m_canvas.save();
        const int turns = quarterTurns & 3;
        if (turns == 0) return;
        if (turns & 1) {
            // In 64 bits and held in the int range: boxes may lie anywhere in it.
            auto moved = [](int v, long long by) {
                const long long r = v + by;
                return static_cast<int>(r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : r));
            };
            const long long dx = (static_cast<long long>(w) - h) / 2;
            x = moved(x, dx);
            y = moved(y, -dx);
            const int t = w;
            w = h;
            h = t;
        }
        const double cx = x + w / 2.0;
        const double cy = y + h / 2.0;
        m_canvas.translate(cx, cy);
        m_canvas.rotate(turns * 90.0);
        m_canvas.translate(-cx, -cy);
    }
    ~RotatedTransform() { m_canvas.restore(); }
    RotatedTransform(const RotatedTransform&) = delete;
    RotatedTransform& operator=(const RotatedTransform&) = delete;

private:
    Canvas& m_canvas;
};

}  // namespace platform::graphics
