#pragma once
#include <cstdint>
#include <vector>

namespace platform::graphics {

// A height a text certainly needs however it is wrapped, from one layout of it unwrapped, for
// fitting it to a box without laying it out at sizes that cannot fit. A wrapped line holds no
// more than the wrap width of a paragraph's characters other than white space (which may hang
// past the line's end), unless it holds a single piece between two places where a line may break
// that is alone wider; each paragraph takes a line at least, each line at least its paragraph's
// lowest run. Lengths scale with the em size, within margins for the rounding of glyph advances
// to whole pixels and of sizes to pango's units at either size. Made empty, it knows nothing:
// every height is 0.
class TextHeightBound {
public:
    // Of one paragraph, in pixels at the size measured.
    struct Paragraph {
        double width = 0;         // the advances of its characters other than white space
        int64_t glyphs = 0;       // the glyphs of that width
        double widestPiece = 0;   // the same of its widest piece between two places to break
        int64_t pieceGlyphs = 0;  // the most glyphs of any such piece
        double lineHeight = 0;    // the lowest logical height of its runs (of an empty one: its line)
    };

    TextHeightBound() = default;
    // lineSpacing: the layout's factor of the line height (0: the font's own).
    TextHeightBound(std::vector<Paragraph> paragraphs, double lineSpacing);

    // The height the text needs at least wrapped at wrapWidth (0 or below: unwrapped), set at
    // `factor` times the em size it was measured at.
    double at(double wrapWidth, double factor) const;

private:
    std::vector<Paragraph> m_paragraphs;
    double m_pitch = 1;  // the least line pitch as a factor of the line height
};

}  // namespace platform::graphics
