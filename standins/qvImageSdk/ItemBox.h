#pragma once
#include <json/json.h>

#include <string>

#include "platform/graphics/Canvas.h"

// How finely and where the drawn items of a label land: dots per millimetre, the offset of the
// whole label in dots, and whether edges are smoothed (previews) or single-bit (printer pages).
struct DrawScale {
    double dotsPerMm = 8.0;
    double offsetX = 0;
    double offsetY = 0;
    bool antialias = false;
};

// An item's box in dots and its quarter turn, read from its "x", "y", "width", "height" and
// "rotate" members. Edges convert one by one (so items that touch in millimetres touch in dots).
class ItemBox {
public:
    // Throws ImageError (BadLabel) naming the item for a negative or non-numeric size, or a
    // turn other than 0, 90, 180 or 270.
    ItemBox(const Json::Value& item, const DrawScale& scale, const std::string& where);

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    int turn() const { return m_turn; }

    // Runs draw(w, h) with the canvas turned clockwise about the box's centre, so that the item's
    // own upright box is (0, 0)-(w, h); w and h are the box's sides, exchanged for 90 and 270.
    template <class Draw>
    void drawTurned(platform::graphics::Canvas& canvas, Draw draw) const {
        const bool across = m_turn == 90 || m_turn == 270;
        const double w = across ? m_height : m_width, h = across ? m_width : m_height;
        canvas.save();
        canvas.translate(m_left + m_width / 2, m_top + m_height / 2);
        canvas.rotate(m_turn);
        canvas.translate(-w / 2, -h / 2);
        draw(w, h);
        canvas.restore();
    }

private:
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    int m_turn = 0;
};
