/*
 * Adjusts the coordinates of drawing items to the alignment and outline settings before they are
 * drawn. Images and boxes are moved by the item alignment, while lines, rectangles and ellipses
 * are adapted to inset outlines. The functions keep no state: results go back through the
 * reference parameters or the return value.
 */
#include "ItemPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "IntRange.h"

namespace tolv {

void ItemPlacement::placeItemInBox(const LabelSettings& s, int& x, int& y, int& w, int& h, int contentWidth,
                                   int contentHeight) {
    if (s.itemOrientation & 1) std::swap(contentWidth, contentHeight);
    // 64-bit sums: caller boxes near the int limits must not wrap.
    const long long dx = s.horizontalAlignment == 1 ? (static_cast<long long>(w) - contentWidth) / 2
                         : s.horizontalAlignment == 2 ? static_cast<long long>(w) - contentWidth
                                                      : 0;
    const long long dy = s.verticalAlignment == 1 ? (static_cast<long long>(h) - contentHeight) / 2
                         : s.verticalAlignment == 2 ? static_cast<long long>(h) - contentHeight
                                                    : 0;
    // With w 0 and content 40 wide, centring gives dx -20, so x was the centre; with w 100 it
    // gives 30.
    x = IntRange::clamp(x + dx);
    y = IntRange::clamp(y + dy);
    w = contentWidth;
    h = contentHeight;
}

void ItemPlacement::offsetLineForInset(const LabelSettings& s, int& x1, int& y1, int& x2, int& y2, int width) {
    if (width <= 1 || s.penAlignment != 1) return;
    const int half = width / 2;
    // Coinciding points also land here and move left by half, which keeps a zero length out of the
    // division below.
    if (x1 == x2) {
        const int dx = y2 < y1 ? half : -half;
        x1 = IntRange::add(x1, dx);
        x2 = IntRange::add(x2, dx);
    } else if (y1 == y2) {
        const int dy = x2 > x1 ? half : -half;
        y1 = IntRange::add(y1, dy);
        y2 = IntRange::add(y2, dy);
    } else {
        const double dx = static_cast<double>(x2) - x1;
        const double dy = static_cast<double>(y2) - y1;
        // From (0,0) to (30,40) with width 10 the length is 50 and the scale 0.1, so both ends
        // move by (-4, 3).
        const double scale = width / (2.0 * std::sqrt(dx * dx + dy * dy));
        const double nx = -dy * scale;
        const double ny = dx * scale;
        x1 = IntRange::truncate(x1 + nx);
        y1 = IntRange::truncate(y1 + ny);
        x2 = IntRange::truncate(x2 + nx);
        y2 = IntRange::truncate(y2 + ny);
    }
}

int ItemPlacement::outlineWidth(const LabelSettings& s, int w, int h, int width) {
    return s.penAlignment == 1 ? std::min(width, std::min(w, h) / 2) : width;
}

ItemPlacement::RoundBox ItemPlacement::roundRectangle(const LabelSettings& s, RoundBox b) {
    if (b.width > 0 && s.penAlignment == 1) {
        const int corner = std::min(b.cornerW, b.cornerH);
        b.width = b.width > corner ? corner : std::min(b.width, std::min(b.w, b.h) / 2);
        // The outline stays inside the box: the path itself shrinks by the width.
        if (b.width > 1) {
            // With x 0, w 100 and width 6 the path runs from 3 to 97, and a stroke centred on it
            // covers 0 to 100.
            b.x = IntRange::add(b.x, b.width / 2);
            b.y = IntRange::add(b.y, b.width / 2);
            b.w -= b.width;
            b.h -= b.width;
        }
    }
    // The corners are limited last, so that they fit the box after it has shrunk.
    b.cornerH = std::min(b.cornerH, b.h / 2);
    b.cornerW = std::min(b.cornerW, b.w / 2);
    return b;
}

}  // namespace tolv
