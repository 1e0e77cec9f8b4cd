/*
 * Reads an item's box in millimetres and its turn from JSON and places the box on the dot grid.
 * The label's offset goes into the left and top edges only, since it would cancel out of the
 * sides.
 */
#include "ItemBox.h"

#include "ImageError.h"
#include "JsonFields.h"
#include "Units.h"

namespace {
constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);
}

ItemBox::ItemBox(const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const double x = JsonFields::number(item, "x", 0, where, kBadLabel);
    const double y = JsonFields::number(item, "y", 0, where, kBadLabel);
    const double w = JsonFields::number(item, "width", 0, where, kBadLabel);
    const double h = JsonFields::number(item, "height", 0, where, kBadLabel);
    if (w < 0 || h < 0) throw ImageError(ImageCode::BadLabel, where + ": \"width\" and \"height\" must not be negative");
    m_left = Units::dots(x, scale.dotsPerMm) + scale.offsetX;
    m_top = Units::dots(y, scale.dotsPerMm) + scale.offsetY;
    // The side is the distance between two converted edges, not a converted length. The cast makes
    // the subtraction run in double, where far-apart edges cannot overflow an integer.
    m_width = static_cast<double>(Units::dots(x + w, scale.dotsPerMm)) - Units::dots(x, scale.dotsPerMm);
    m_height = static_cast<double>(Units::dots(y + h, scale.dotsPerMm)) - Units::dots(y, scale.dotsPerMm);
    // Other angles are refused rather than snapped, so -90 and 360 are errors too.
    m_turn = JsonFields::integer(item, "rotate", 0, where, kBadLabel);
    if (m_turn != 0 && m_turn != 90 && m_turn != 180 && m_turn != 270)
        throw ImageError(ImageCode::BadLabel, where + ": \"rotate\" " + std::to_string(m_turn) +
                                                  " is not served (0, 90, 180 or 270)");
}
