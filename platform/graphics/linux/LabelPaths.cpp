/*
 * Builds the outline of a rounded rectangle as the canvas's current path, replacing any earlier
 * one; drawing it is left to the caller. Four quarter arcs are joined clockwise from the top left
 * by straight edges.
 */
#include "platform/graphics/LabelPaths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

// An elliptical arc in the box (bx, by, 2rx, 2ry), from `start` degrees sweeping 90 clockwise.
void arc(cairo_t* cr, double bx, double by, double rx, double ry, double start, double sweep) {
    cairo_save(cr);
    cairo_translate(cr, bx + rx, by + ry);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, start * M_PI / 180.0, (start + sweep) * M_PI / 180.0);
    cairo_restore(cr);
}

}  // namespace

void LabelPaths::roundRectPath(Canvas& canvas, double x, double y, double w, double h, double rx, double ry,
                               double startTrimDegrees) {
    cairo_t* cr = canvas.native();
    // Each radius is held to half its side, so opposite corners can meet but not overlap.
    rx = std::clamp(rx, 0.0, w / 2);
    ry = std::clamp(ry, 0.0, h / 2);
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // The trim turns the first arc back without shortening it: 10 degrees makes it run from 170 to
    // 260 instead of 180 to 270.
    arc(cr, x, y, rx, ry, 180 - startTrimDegrees, 90);
    cairo_line_to(cr, x + w - rx, y);
    arc(cr, x + w - 2 * rx, y, rx, ry, 270, 90);
    cairo_line_to(cr, x + w, y + h - ry);
    arc(cr, x + w - 2 * rx, y + h - 2 * ry, rx, ry, 0, 90);
    cairo_line_to(cr, x + rx, y + h);
    arc(cr, x, y + h - 2 * ry, rx, ry, 90, 90);
    cairo_close_path(cr);
}

}  // namespace platform::graphics
