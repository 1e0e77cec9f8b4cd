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
};

}  // namespace tolv
