#include "platform/graphics/TextHeightBound.h"

#include <algorithm>
#include <cmath>

namespace platform::graphics {

namespace {

// Glyph advances are rounded to whole pixels (half a pixel off at most) at either size; an em of a
// pixel or more is set in pango's units of 1/1024 pixel at either size (a tenth of a percent off
// at most); line heights come in pango's units, scaled back by up to the layout's scale.
constexpr double kGlyphRoundingPx = 0.5;
constexpr double kSizeRounding = 1e-3;
constexpr double kLineRoundingPx = 1;
// A count of lines computed a hair above a whole number is that number.
constexpr double kWholeLines = 1e-9;

}  // namespace

TextHeightBound::TextHeightBound(std::vector<Paragraph> paragraphs, double lineSpacing)
    : m_paragraphs(std::move(paragraphs)), m_pitch(lineSpacing > 0 ? std::min(1.0, lineSpacing) : 1) {}

double TextHeightBound::at(double wrapWidth, double factor) const {
    if (!std::isfinite(factor) || factor <= 0 || std::isnan(wrapWidth)) return 0;
    const double low = factor * (1 - kSizeRounding), high = factor * (1 + kSizeRounding);
    double height = 0;
    for (const Paragraph& p : m_paragraphs) {
        double lines = 1;
        if (wrapWidth > 0) {
            const double margin = kGlyphRoundingPx * static_cast<double>(p.glyphs);
            const double width = (p.width - margin) * low - margin;
            const double pieceMargin = kGlyphRoundingPx * static_cast<double>(p.pieceGlyphs);
            const double piece = (p.widestPiece + pieceMargin) * high + pieceMargin;
            // A line holds no more than the wrap width of it, or a single piece wider than that.
            if (width > 0) lines = std::max(1.0, std::ceil(width / std::max(wrapWidth, piece) - kWholeLines));
        }
        height += lines * std::max(0.0, (p.lineHeight - kLineRoundingPx) * low - kLineRoundingPx);
    }
    return height * m_pitch;
}

}  // namespace platform::graphics
