/*
 * Draws on a Surface through one cairo context, made in the constructor and released in the
 * destructor. Colour, pen, transform and clip stay in that context until they are changed or
 * restore() brings back what save() stored. Shapes are gathered in a current path, which stroke()
 * or fill() then draws, so the path must be built first.
 */
#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/GraphicsError.h"

namespace platform::graphics {

Canvas::Canvas(Surface& surface) {
    if (!surface.valid()) throw GraphicsError(GraphicsError::Kind::BadArgument, "canvas on an empty surface");
    m_cairo = cairo_create(surface.native());
    if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_status(m_cairo));
        // The destructor does not run when the constructor throws, so the context is released
        // here; the status text was copied before that.
        cairo_destroy(m_cairo);
        throw GraphicsError(GraphicsError::Kind::Failed, "canvas cannot be made: " + why);
    }
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
}

Canvas::~Canvas() { cairo_destroy(m_cairo); }

void Canvas::save() { cairo_save(m_cairo); }
void Canvas::restore() { cairo_restore(m_cairo); }
void Canvas::translate(double dx, double dy) { cairo_translate(m_cairo, dx, dy); }
void Canvas::rotate(double degrees) { cairo_rotate(m_cairo, degrees * M_PI / 180.0); }
// A zero factor makes the matrix impossible to invert. Cairo would then keep an error in the
// context and ignore all later drawing, so such a factor is refused beforehand.
void Canvas::scale(double sx, double sy) {
    if (!(std::isfinite(sx) && std::isfinite(sy)) || sx == 0 || sy == 0)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "scale by zero or not a number");
    cairo_scale(m_cairo, sx, sy);
}

// The colour has straight alpha and cairo does the premultiplying: 0x80FF0000 becomes red 1.0 with
// alpha 128 / 255, about 0.5.
void Canvas::setColour(uint32_t argb) {
    cairo_set_source_rgba(m_cairo, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

void Canvas::setAntialias(bool on) { cairo_set_antialias(m_cairo, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE); }
void Canvas::setLineWidth(double width) {
    if (!std::isfinite(width) || width < 0) throw GraphicsError(GraphicsError::Kind::BadArgument, "line width");
    cairo_set_line_width(m_cairo, width);
}

// An empty list turns dashing off and gives a solid line.
void Canvas::setDash(const std::vector<double>& lengths, double offset) {
    for (double l : lengths)
        if (!std::isfinite(l) || l <= 0)
            throw GraphicsError(GraphicsError::Kind::BadArgument, "dash lengths must be above 0");
    cairo_set_dash(m_cairo, lengths.empty() ? nullptr : lengths.data(), static_cast<int>(lengths.size()), offset);
}

void Canvas::setButtCaps(bool butt) { cairo_set_line_cap(m_cairo, butt ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE); }

void Canvas::newPath() { cairo_new_path(m_cairo); }
void Canvas::moveTo(double x, double y) { cairo_move_to(m_cairo, x, y); }
void Canvas::lineTo(double x, double y) { cairo_line_to(m_cairo, x, y); }
void Canvas::rectangle(double x, double y, double width, double height) { cairo_rectangle(m_cairo, x, y, width, height); }

// The radius is limited to half the shorter side, so a 10 x 4 box asked for radius 5 gets 2. The
// arcs run clockwise from the top right corner, and cairo_arc itself adds the straight edge from
// the end of one arc to the start of the next.
void Canvas::roundRectangle(double x, double y, double width, double height, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(std::fabs(width), std::fabs(height)) / 2);
    if (r <= 0) {
        rectangle(x, y, width, height);
        return;
    }
    // Without a new sub-path cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(m_cairo);
    cairo_arc(m_cairo, x + width - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(m_cairo, x + width - r, y + height - r, r, 0, M_PI / 2);
    cairo_arc(m_cairo, x + r, y + height - r, r, M_PI / 2, M_PI);
    cairo_arc(m_cairo, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cairo);
}

void Canvas::ellipse(double x, double y, double width, double height) {
    // A zero side would give a scale of zero and leave the context in error.
    if (width == 0 || height == 0) return;
    cairo_save(m_cairo);
    cairo_translate(m_cairo, x + width / 2, y + height / 2);
    // The unit circle added below is stretched to the box by this scale; the path is stored
    // already transformed, so it outlives the restore.
    cairo_scale(m_cairo, width / 2, height / 2);
    cairo_new_sub_path(m_cairo);
    cairo_arc(m_cairo, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(m_cairo);
    cairo_restore(m_cairo);  // the path keeps its shape; the pen is not scaled
}

// Cairo clears the path after stroke and after fill, so a shape that needs both must be built
// twice.
void Canvas::stroke() { cairo_stroke(m_cairo); }
void Canvas::fill() { cairo_fill(m_cairo); }
void Canvas::paint() { cairo_paint(m_cairo); }
// The new clip is intersected with the present one and so can only shrink it; widening it again
// takes a save() before and a restore() after. A path under construction is lost.
void Canvas::clipRectangle(double x, double y, double width, double height) {
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, x, y, width, height);
    cairo_clip(m_cairo);
}

void Canvas::drawSurface(const Surface& source, double x, double y, double width, double height, Filter filter) {
    if (!source.valid() || width == 0 || height == 0) return;
    cairo_save(m_cairo);
    cairo_translate(m_cairo, x, y);
    // Maps the source's own pixel size onto the wanted one: a source 100 wide drawn 50 wide gets
    // the factor 0.5.
    cairo_scale(m_cairo, width / source.width(), height / source.height());
    cairo_set_source_surface(m_cairo, source.native(), 0, 0);
    // Filter and extend belong to the source pattern, so they are set after the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(m_cairo), filter == Filter::Best ? CAIRO_FILTER_BEST : CAIRO_FILTER_NEAREST);
    // Repeats the edge pixels outwards, so a smoothing filter does not mix transparency into the
    // border.
    cairo_pattern_set_extend(cairo_get_source(m_cairo), CAIRO_EXTEND_PAD);
    // cairo_save does not cover the path. Shapes the caller had left in it would be filled with
    // the picture, so they are dropped.
    cairo_new_path(m_cairo);
    cairo_rectangle(m_cairo, 0, 0, source.width(), source.height());
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
}

}  // namespace platform::graphics
