#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextHeightBound.h"

namespace platform::graphics {

// How a text is set.
struct TextStyle {
    std::string family;          // resolved through Fonts::resolveFamily (unknown: the sans-serif face)
    double sizePx = 12;          // em size in pixels of the surface it is drawn on; above 0
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    double letterSpacingPx = 0;  // added between characters
    double lineSpacing = 0;      // factor of the font's line height; 0 = the font's own
    bool antialias = true;       // false: single-bit glyphs, for printer pages
};

struct TextRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The box a text is drawn into and how it sits there.
struct TextBox {
    enum class HAlign { Left, Centre, Right, Justify };
    enum class VAlign { Top, Middle, Bottom };
    enum class Wrap { None, Word, Char };  // None: lines break only at '\n'
    double x = 0, y = 0, width = 0, height = 0;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    Wrap wrap = Wrap::None;
    bool clip = true;  // nothing is drawn outside the box
};

// A text laid out with pango in the layer's fonts. Text is UTF-8; invalid sequences become
// U+FFFD. Every method takes the process-wide text lock, so layouts may be used on any thread,
// one call at a time each. Extents and drawing are true at every size, however long the text.
// Throws GraphicsError (BadArgument for a size outside sizeInRange, TooLarge for a paragraph
// beyond what can be laid out: millions of characters).
class TextLayout {
public:
    // The largest em size a layout takes: far beyond any label, and within what pango can raster.
    static constexpr double kMaxSizePx = 4000;
    // Extents are counted in steps of this (pango's units): the same height measured at sizes
    // computed for it may come out a step above it.
    static constexpr double kPrecisionPx = 1.0 / 1024;
    // Whether a font of that em size can be made: finite, above 0 and at most kMaxSizePx. Takes
    // no lock.
    static bool sizeInRange(double sizePx);

    // wrapWidth above 0 wraps at that width with wrap (ignored for Wrap::None).
    TextLayout(const std::string& text, const TextStyle& style, double wrapWidth = 0,
               TextBox::Wrap wrap = TextBox::Wrap::None, TextBox::HAlign align = TextBox::HAlign::Left);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Relative to the layout's top-left corner, in pixels. Logical: the advance and line boxes
    // (what alignment uses); ink: the painted glyph area (empty for blank text).
    TextRect logicalExtents() const;
    TextRect inkExtents() const;
    // The family that really sets the text (the fallback when the named one is not installed).
    std::string family() const;

    // Draws with the canvas's colour and transform, the top-left of the logical extents at (x, y).
    void drawAt(Canvas& canvas, double x, double y) const;
    // A height the text needs at least in this style (and in it at other em sizes) however it is
    // wrapped, from one layout of it unwrapped. Throws as the constructor does.
    static TextHeightBound heightBound(const std::string& text, const TextStyle& style);
    // Places the logical extents in the box by its alignment (wrapping at the box width when the
    // box wraps), clipped to the box when it clips.
    static void drawInBox(Canvas& canvas, const std::string& text, const TextStyle& style, const TextBox& box);

private:
    // (Re)makes the pango layout at 1 / the state's scale of the asked sizes.
    void setLayout(const std::string& utf8, const TextStyle& style, double wrapWidth, TextBox::Wrap wrap,
                   TextBox::HAlign align);

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace platform::graphics
