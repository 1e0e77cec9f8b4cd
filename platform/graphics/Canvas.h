#pragma once
#include <vector>

#include "platform/graphics/Surface.h"

struct _cairo;  // cairo's drawing context; only platform/graphics includes cairo

namespace platform::graphics {

// Drawing on one Surface with cairo: transforms, paths, stroke and fill, dashes, clipping and
// pictures. Units are the surface's pixels until transformed. The canvas starts with black
// paint, antialiasing on, line width 1, no dash. Not thread-safe: one canvas, one thread.
class Canvas {
public:
    enum class Filter { Nearest, Best };

    explicit Canvas(Surface& surface);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void save();
    void restore();
    void translate(double dx, double dy);
    // Clockwise on the page (y grows downward), in degrees.
    void rotate(double degrees);
    void scale(double sx, double sy);

    // Straight 0xAARRGGBB.
    void setColour(uint32_t argb);
    // false: every pixel is either covered or not (single-bit output for printers).
    void setAntialias(bool on);
    void setLineWidth(double width);
    // On and off lengths in user units; an empty list draws solid lines. Lengths below or at 0
    // are refused with BadArgument (cairo would otherwise stop drawing).
    void setDash(const std::vector<double>& lengths, double offset = 0);
    void setButtCaps(bool butt);  // default true: lines end at their end points

    void newPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void rectangle(double x, double y, double width, double height);
    // A rectangle with quarter-circle corners; the radius is limited to half the shorter side.
    void roundRectangle(double x, double y, double width, double height, double radius);
    // The ellipse inscribed in the box.
    void ellipse(double x, double y, double width, double height);
    void stroke();
    void fill();
    // Fills the whole clip area.
    void paint();
    // Intersects the clip with a rectangle.
    void clipRectangle(double x, double y, double width, double height);

    // Draws source scaled into the box (its top-left at x, y).
    void drawSurface(const Surface& source, double x, double y, double width, double height,
                     Filter filter = Filter::Best);

    _cairo* native() const { return m_cairo; }

private:
    _cairo* m_cairo = nullptr;
};

}  // namespace platform::graphics
