// Lines, dashed lines, rectangles, ellipses and round rectangles, outlined or filled.
#include <algorithm>

#include "CTolvprint.h"
#include "GuardedDrawing.h"
#include "ItemPlacement.h"
#include "platform/graphics/LabelPaths.h"

namespace tolv {

using platform::graphics::Canvas;
using platform::graphics::LabelPaths;

namespace {

// Runs a drawing body on the page in black; GraphicsError and allocation failures give 2.
template <typename F>
int drawOn(CTolvprint& engine, F&& body) {
    // Comes first because the canvas belongs to the page; a failure here returns before any state
    // is saved.
    if (const int result = engine.BeginPage()) return result;
    Canvas& canvas = *engine.canvas();
    // Save and restore stand outside the guarded body, so pen width, dashes and colour are put
    // back even when the body fails.
    canvas.save();
    const int result = guardedDrawing([&] {
        canvas.setColour(0xFF000000u);
        // In cairo the path is not part of the saved state, so points left by an earlier drawing
        // would otherwise join this one.
        canvas.newPath();
        body(canvas);
        return static_cast<int>(kOk);
    });
    canvas.restore();
    return result;
}

enum class Shape { Rectangle, Ellipse };

// Adds to the path without marking the page; the caller then strokes or fills it.
void addShape(Canvas& canvas, Shape shape, double x, double y, double w, double h) {
    if (shape == Shape::Rectangle) canvas.rectangle(x, y, w, h);
    else canvas.ellipse(x, y, w, h);
}

}  // namespace

int CTolvprint::DrawLine(int x1, int y1, int x2, int y2, int width, bool dashed, const int* dashes, int count) {
    // A dashed line also needs a pattern with at least one entry; for a solid line the pattern
    // arguments are ignored.
    if (dashed ? (width <= 0 || !dashes || count <= 0) : width < 1) return kBadArgument;
    // Works in the caller's units, so it has to run before the end points are mapped to dots.
    ItemPlacement::offsetLineForInset(settings, x1, y1, x2, y2, width);
    int dx1, dy1, dx2, dy2;
    const UnitMapper map = mapper();
    if (const int result = map.mapPoint(x1, y1, dx1, dy1)) return result;
    if (const int result = map.mapPoint(x2, y2, dx2, dy2)) return result;
    const int dotsWidth = map.dotsFromUnitsX(width);
    // A width above 0 in hundredths of a millimetre can still come out as 0 dots, hence the second
    // check.
    if (dotsWidth < 1) return kBadArgument;
    std::vector<double> pattern;
    // With a pen of 3 dots, entries of 4, 0 and 2 dots become 12, 1 and 6. The loop does not run
    // for a solid line, so the pattern stays empty and no dash is set.
    for (int i = 0; dashed && i < count; ++i) {
        const int dots = map.dotsFromUnitsX(dashes[i]);
        if (dots < 0) return kBadArgument;
        // Entries are multiples of the pen width. An entry of 0 is taken as the smallest mark
        // or gap there is, one dot: cairo stops drawing on a pattern that has no length.
        pattern.push_back(dots == 0 ? 1.0 : static_cast<double>(dots) * dotsWidth);
    }
    return drawOn(*this, [&](Canvas& canvas) {
        canvas.setLineWidth(dotsWidth);
        // Butt caps stop at the end points. Caps that reach further would lengthen the dashes and
        // narrow the gaps between them.
        canvas.setButtCaps(true);
        if (!pattern.empty()) canvas.setDash(pattern);
        canvas.moveTo(dx1, dy1);
        canvas.lineTo(dx2, dy2);
        canvas.stroke();
    });
}

int CTolvprint::DrawShape(bool ellipse, int x, int y, int w, int h, int width) {
    if (w <= 0 || h <= 0 || width <= 0) return kBadArgument;
    // Adjusted in the caller's units against the unmapped box, so it must precede the conversion
    // to dots.
    width = ItemPlacement::outlineWidth(settings, w, h, width);
    DeviceBox box;
    if (const int result = mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    const int dotsWidth = mapper().dotsFromUnitsX(width);
    if (dotsWidth <= 0) return kBadArgument;
    // An inset pen keeps the whole outline inside the box: the path moves in by half the width.
    const double inset = settings.penAlignment == 1 ? dotsWidth / 2.0 : 0.0;
    return drawOn(*this, [&](Canvas& canvas) {
        canvas.setLineWidth(dotsWidth);
        // With an inset pen of 4 dots, a box at x 10 and 100 wide gives a path from 12 to 108,
        // whose stroke covers 10 to 110. A pen wider than the box would make the size negative, so
        // it stops at 0.
        addShape(canvas, ellipse ? Shape::Ellipse : Shape::Rectangle, box.x + inset, box.y + inset,
                 std::max(box.w - 2 * inset, 0.0), std::max(box.h - 2 * inset, 0.0));
        canvas.stroke();
    });
}

// There is no pen here, so the path is the mapped box itself and the pen alignment plays no part.
int CTolvprint::FillShape(bool ellipse, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return kBadArgument;
    DeviceBox box;
    if (const int result = mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    return drawOn(*this, [&](Canvas& canvas) {
        addShape(canvas, ellipse ? Shape::Ellipse : Shape::Rectangle, box.x, box.y, box.w, box.h);
        canvas.fill();
    });
}

int CTolvprint::RoundRectangle(int x, int y, int w, int h, int cornerW, int cornerH, int width, bool fill) {
    if (w <= 0 || h <= 0 || (!fill && width <= 0)) return kBadArgument;
    const ItemPlacement::RoundBox round =
        ItemPlacement::roundRectangle(settings, {x, y, w, h, cornerW, cornerH, fill ? 0 : width});
    // The adjusted box, corners and width replace the arguments together, before mapping, so that
    // they still belong to each other.
    x = round.x, y = round.y, w = round.w, h = round.h;
    cornerW = round.cornerW, cornerH = round.cornerH, width = round.width;
    DeviceBox box;
    if (const int result = mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    // An odd page orientation is a quarter turn, which exchanges the axes: corners of 20 by 10
    // become 10 by 20. Swapping before the conversion lets each size use the resolution of the
    // axis it ends up on.
    if (settings.pageOrientation & 1) std::swap(cornerW, cornerH);
    const UnitMapper map = mapper();
    const int rx = map.dotsFromUnitsX(cornerW);
    const int ry = map.dotsFromUnitsY(cornerH);
    // Corners that come to 0 dots are refused, not drawn as a plain rectangle.
    if (rx <= 0 || ry <= 0) return kBadArgument;
    const int dotsWidth = fill ? 0 : map.dotsFromUnitsX(width);
    if (!fill && dotsWidth <= 0) return kBadArgument;
    return drawOn(*this, [&](Canvas& canvas) {
        // The last argument is a whole-number division: a pen of 29 dots gives 0, 30 gives 1 and
        // 65 gives 2.
        LabelPaths::roundRectPath(canvas, box.x, box.y, box.w, box.h, rx, ry, fill ? 0 : dotsWidth / 30);
        if (fill) {
            canvas.fill();
        } else {
            // The pen width takes effect when the path is stroked, so setting it after the path is
            // built is enough.
            canvas.setLineWidth(dotsWidth);
            canvas.stroke();
        }
    });
}

}  // namespace tolv
