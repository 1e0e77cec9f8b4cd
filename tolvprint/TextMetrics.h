#pragma once
#include <string>

#include "platform/graphics/TextHeightBound.h"
#include "platform/graphics/TextLayout.h"

namespace tolv {

// A font as the text items ask for it.
struct FontSpec {
    std::string family;  // unknown families fall back to the generic sans-serif face
    double sizePx = 0;   // em size in page dots
    int style = 0;       // bits: 1 bold, 2 italic, 4 underline, 8 strikeout

    // Whether the graphics layer can make this font at all; one it cannot is an unusable font.
    bool canBeMade() const { return platform::graphics::TextLayout::sizeInRange(sizePx); }

    // How the graphics layer sets text in this font.
    platform::graphics::TextStyle textStyle() const {
        return {.family = family,
                .sizePx = sizePx,
                .bold = (style & 1) != 0,
                .italic = (style & 2) != 0,
                .underline = (style & 4) != 0,
                .strikeout = (style & 8) != 0};
    }
};

// How the text items measure text. The engine uses the graphics layer's text (PangoTextMetrics);
// tests put in measurers of their own. A result that is not above 0 or not finite means the
// text could not be measured.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // Height in dots of the text's lines, wrapped at wrapWidth dots when that is above 0.
    virtual double height(const std::string& text, const FontSpec& font, double wrapWidth) = 0;
    // Width in dots of the text on one line.
    virtual double width(const std::string& text, const FontSpec& font) = 0;
    // A height the text needs at least at this font and sizes in proportion to it, however it is
    // wrapped: sizes at which it passes the box cannot fit. This default knows nothing.
    virtual platform::graphics::TextHeightBound heightBound(const std::string& /*text*/, const FontSpec& /*font*/) {
        return {};
    }
};

}  // namespace tolv
