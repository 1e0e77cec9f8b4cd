/*
 * Draws bars, boxes and ellipses from label JSON. Each draw method reads and checks its values
 * first, then lets ItemBox::drawTurned call back with the box's width and height, so the shapes
 * themselves are drawn as if unturned from (0, 0). Rectangle and ellipse share Pen and
 * outlineOrFill and differ only in the path they pass in.
 */
#include "ShapeItem.h"

#include <algorithm>
#include <vector>

#include "ImageError.h"
#include "JsonFields.h"

using platform::graphics::Canvas;

namespace {

constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);

[[noreturn]] void refuse(const std::string& where, const std::string& why) {
    throw ImageError(ImageCode::BadLabel, where + ": " + why);
}

// lineType 0 is solid (no dashes), 1 dashed by "dashwidth" [on, off] in millimetres.
std::vector<double> dashes(const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const int lineType = JsonFields::integer(item, "lineType", 0, where, kBadLabel);
    if (lineType == 0) return {};
    if (lineType != 1) refuse(where, "\"lineType\" " + std::to_string(lineType) + " is not served (0 solid, 1 dashed)");
    const Json::Value& pair = item["dashwidth"];
    double on = 0, off = 0;
    // A missing or malformed pair leaves both lengths at 0, which the range check below refuses.
    if (pair.isArray() && pair.size() >= 2 && pair[0].isNumeric() && pair[1].isNumeric()) {
        on = pair[0].asDouble() * scale.dotsPerMm;
        off = pair[1].asDouble() * scale.dotsPerMm;
    }
    // Lengths are compared in dots: at 8 dots per mm, [0.5, 0.25] becomes 4 and 2, while 0.1 mm
    // becomes 0.8 and is refused.
    if (!(on >= 1) || !(off >= 1) || on > 20000 || off > 20000)
        refuse(where, "a dashed line needs \"dashwidth\" [on, off] of at least one dot each");
    return {on, off};
}

struct Pen {
    bool filled;
    double width;  // dots
    std::vector<double> dashes;
};

Pen pen(const Json::Value& item, const DrawScale& scale, const std::string& where) {
    // Only a JSON true fills; 1 or "true" does not. The dash pattern is read even for a filled
    // shape, so a bad lineType is refused there too.
    Pen p{item["filled"].isBool() && item["filled"].asBool(), 0, dashes(item, scale, where)};
    const double lineWidth = JsonFields::number(item, "lineWidth", 0, where, kBadLabel);
    if (lineWidth < 0 || lineWidth > 2000) refuse(where, "\"lineWidth\" (millimetres) must lie in [0, 2000]");
    // At 8 dots per mm, 0.05 mm is 0.4 dots and is raised to 1.
    p.width = std::max(1.0, lineWidth * scale.dotsPerMm);  // thinner than a dot still prints a dot
    return p;
}

// Outlines are drawn inside the box: the path runs half a pen width in from its edges. A pen
// wider than half the box fills it.
template <class Path>
void outlineOrFill(Canvas& canvas, const Pen& p, double w, double h, Path path) {
    const double half = p.width / 2;
    // In a 100 x 60 box, a pen of 30 would meet itself in the middle, so the box is filled.
    if (p.filled || 2 * p.width >= std::min(w, h)) {
        path(0, 0, w, h, 0.0);
        canvas.fill();
        return;
    }
    canvas.setLineWidth(p.width);
    if (!p.dashes.empty()) canvas.setDash(p.dashes);
    // A pen of 4 in a 100 x 60 box gives a 96 x 56 path starting at (2, 2), so the stroke covers 0
    // to 4 at the edge and stays inside.
    path(half, half, w - p.width, h - p.width, half);
    canvas.stroke();
    // The dash pattern stays set on the canvas, so it is cleared before the next shape is drawn.
    canvas.setDash({});
}

}  // namespace

void ShapeItem::drawLine(Canvas& canvas, const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const ItemBox box(item, scale, where);
    const std::vector<double> pattern = dashes(item, scale, where);
    box.drawTurned(canvas, [&](double w, double h) {
        // An empty box draws nothing and is no error.
        if (w <= 0 || h <= 0) return;
        if (pattern.empty()) {
            canvas.rectangle(0, 0, w, h);
            canvas.fill();
            return;
        }
        // The box's height becomes the pen width and the path runs along the middle: with a height
        // of 6, the line at 3 covers 0 to 6.
        canvas.setLineWidth(h);
        canvas.setDash(pattern);
        canvas.moveTo(0, h / 2);
        canvas.lineTo(w, h / 2);
        canvas.stroke();
        canvas.setDash({});
    });
}

void ShapeItem::drawRectangle(Canvas& canvas, const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const ItemBox box(item, scale, where);
    const Pen p = pen(item, scale, where);
    const double radius = JsonFields::number(item, "cornerRadius", 0, where, kBadLabel) * scale.dotsPerMm;
    if (radius < 0) refuse(where, "\"cornerRadius\" must not be negative");
    box.drawTurned(canvas, [&](double w, double h) {
        if (w <= 0 || h <= 0) return;
        outlineOrFill(canvas, p, w, h, [&](double x, double y, double pw, double ph, double inset) {
            // The path's radius shrinks by the inset so that the outer edge keeps the requested
            // one: radius 10 with a pen of 4 gives a path of 8, plus 2 for half the pen. A radius
            // below the inset becomes a square corner on the path.
            canvas.roundRectangle(x, y, pw, ph, std::max(0.0, radius - inset));
        });
    });
}

void ShapeItem::drawEllipse(Canvas& canvas, const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const ItemBox box(item, scale, where);
    const Pen p = pen(item, scale, where);
    box.drawTurned(canvas, [&](double w, double h) {
        if (w <= 0 || h <= 0) return;
        outlineOrFill(canvas, p, w, h,
                      [&](double x, double y, double pw, double ph, double) { canvas.ellipse(x, y, pw, ph); });
    });
}
