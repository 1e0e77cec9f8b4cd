#pragma once
#include "LabelSettings.h"

namespace tolv {

// Placement rules shared by the drawing items, in label units.
class ItemPlacement {
public:
    // Places content of the given size (unrotated content; swapped for item orientation 1 and
    // 3) in the box by the item alignment. A box side of 0 makes x (or y) the anchor of the
    // alignment: the content's left, centre or right edge. The box becomes the content's box.
    static void placeItemInBox(const LabelSettings& s, int& x, int& y, int& w, int& h, int contentWidth,
                               int contentHeight);
    // With inset outlines (penAlignment 1) and a width above 1, moves a line by half its width
    // across itself, to the side of the normal (-(y2 - y1), x2 - x1), so the given coordinates
    // mark one edge of the stroke. Otherwise leaves it.
    static void offsetLineForInset(const LabelSettings& s, int& x1, int& y1, int& x2, int& y2, int width);

    // The outline width of a rectangle or ellipse: with inset outlines at most half the box.
    static int outlineWidth(const LabelSettings& s, int w, int h, int width);

    // A round rectangle's box, corners and outline width as drawn (width 0 for a fill): with inset
    // outlines the width is held to the corners and half the box and the box shrinks by it;
    // corners are held to half the box.
    struct RoundBox {
        int x, y, w, h, cornerW, cornerH, width;
    };
    static RoundBox roundRectangle(const LabelSettings& s, RoundBox box);
};

}  // namespace tolv
