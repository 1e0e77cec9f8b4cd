#pragma once
#include <json/json.h>

#include <string>

#include "ItemBox.h"

// A "text" item: its value set in its box by the graphics layer (README.md, Label JSON).
class TextItem {
public:
    static constexpr size_t kMaxTextBytes = 4096;
    // Throws ImageError (BadLabel) naming the item and member for a value it cannot draw.
    static void draw(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                     const std::string& where);
};
