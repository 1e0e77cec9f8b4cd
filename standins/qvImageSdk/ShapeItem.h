#pragma once
#include <json/json.h>

#include <string>

#include "ItemBox.h"

// "line", "rectangle" and "ellipse" items (README.md, Label JSON). Each throws ImageError
// (BadLabel) naming the item and member for a value it cannot draw.
class ShapeItem {
public:
    // A bar filling its box, its length the box's width; solid or dashed.
    static void drawLine(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                         const std::string& where);
    // A rectangle (with round corners) or an ellipse, outlined inside its box or filled.
    static void drawRectangle(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                              const std::string& where);
    static void drawEllipse(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                            const std::string& where);
};
