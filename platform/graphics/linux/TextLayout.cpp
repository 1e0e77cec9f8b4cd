#include "platform/graphics/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/graphics/Fonts.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/linux/FontSystem.h"

namespace platform::graphics {

using detail::FontSystem;

namespace {

PangoAlignment pangoAlignment(TextBox::HAlign a) {
    switch (a) {
        case TextBox::HAlign::Centre: return PANGO_ALIGN_CENTER;
        case TextBox::HAlign::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

TextRect toRect(const PangoRectangle& r, double scale) {
    return {static_cast<double>(r.x) / PANGO_SCALE * scale, static_cast<double>(r.y) / PANGO_SCALE * scale,
            static_cast<double>(r.width) / PANGO_SCALE * scale, static_cast<double>(r.height) / PANGO_SCALE * scale};
}

// pango keeps every length of a layout in 32-bit units of 1/1024 pixel. A paragraph wider than
// about 2.1 million pixels unwrapped (a few thousand characters at an em of 1300) wraps its width
// around: the line breaker then takes the whole paragraph for one that fits and sets it on one
// line, and a layout taller than that wraps its height. Up to this many units its sums are right
// (and so the pixels of every layout within them stay as they were).
constexpr int64_t kMaxUnits = INT32_MAX;
// A layout beyond them is set smaller by a power of two and scaled back when measured and drawn;
// its em stays a pixel or more, so that advances in whole units stay within a tenth of a percent.
constexpr double kMinScaledEmPx = 1;
constexpr int kMaxScaleRounds = 4;

// The longest sums of a laid-out layout, counted without overflow.
struct LayoutUnits {
    int64_t reached = 0;   // the widest paragraph (its glyphs' advances on whatever lines they
                           // stand) or the height of all lines, whichever is larger
    int64_t expected = 0;  // the same with each wrapped paragraph on at least as many lines as its
                           // width fills at the wrap width (but no more lines than it has characters,
                           // as a wrap narrower than a character sets one a line): what a layout set
                           // wrong needs once set right
};

// The advances of a run's glyphs, less a hyphen the line breaker added at its end (a glyph of the
// same character as the one before it): the paragraph's own width has none.
int64_t runAdvance(const PangoGlyphItem* run) {
    const PangoGlyphString* glyphs = run->glyphs;
    int64_t sum = 0;
    for (int g = 0; g < glyphs->num_glyphs; ++g) sum += std::abs(glyphs->glyphs[g].geometry.width);
    const int n = glyphs->num_glyphs;
    if (n >= 2) {
        const bool rtl = run->item->analysis.level & 1;  // glyphs in visual order: the end comes first
        const int last = rtl ? 0 : n - 1, before = rtl ? 1 : n - 2;
        if (glyphs->log_clusters[last] == glyphs->log_clusters[before])
            sum -= std::abs(glyphs->glyphs[last].geometry.width);
    }
    return sum;
}

LayoutUnits unitsOf(PangoLayout* layout, double lineSpacing) {
    const int64_t wrapWidth = pango_layout_get_width(layout);
    LayoutUnits units;
    int64_t height = 0, expectedHeight = 0;
    int64_t width = 0, characters = 0, lines = 0, linesHeight = 0, tallest = 0;  // of the paragraph in hand
    auto endParagraph = [&] {
        units.reached = std::max(units.reached, width);
        height += linesHeight;
        const int64_t filled = wrapWidth > 0 ? std::min((width + wrapWidth - 1) / wrapWidth, characters) : 0;
        expectedHeight += std::max(linesHeight, filled * tallest);
        width = characters = lines = linesHeight = tallest = 0;
    };
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        if (line->is_paragraph_start && lines > 0) endParagraph();
        for (GSList* r = line->runs; r; r = r->next) {
            const auto* run = static_cast<PangoGlyphItem*>(r->data);
            width += runAdvance(run);
            characters += run->item->num_chars;
        }
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const auto lineHeight =
            static_cast<int64_t>(std::abs(static_cast<double>(logical.height)) * std::max(1.0, lineSpacing));
        linesHeight += lineHeight;
        tallest = std::max(tallest, lineHeight);
        ++lines;
    }
    endParagraph();
    units.expected = std::max(units.reached, expectedHeight);
    units.reached = std::max(units.reached, height);
    return units;
}

// The paragraphs of an unwrapped layout (a line each) as a height bound counts them: the advances
// of their characters other than white space, in all and in pieces between the places where a
// line may break (in front of each character pango may break before), and their lowest run.
std::vector<TextHeightBound::Paragraph> paragraphsOf(PangoLayout* layout, double scale) {
    struct Span {
        int64_t advance = 0, glyphs = 0;
    };
    const char* text = pango_layout_get_text(layout);
    auto next = [text](int byte) { return static_cast<int>(g_utf8_next_char(text + byte) - text); };
    int attributeCount = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &attributeCount);
    const double px = scale / PANGO_SCALE;
    std::vector<TextHeightBound::Paragraph> paragraphs;
    std::vector<Span> clusters;  // the glyphs of the line's characters other than white space, by
                                 // the byte their cluster starts at
    int byte = 0, character = 0;  // where the last line ended
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        const int start = line->start_index, end = line->start_index + line->length;
        for (; byte < start; byte = next(byte)) ++character;
        clusters.assign(static_cast<size_t>(line->length), Span{});
        int64_t lowest = -1;
        for (GSList* r = line->runs; r; r = r->next) {
            const auto* run = static_cast<PangoGlyphItem*>(r->data);
            const PangoGlyphString* glyphs = run->glyphs;
            for (int g = 0; g < glyphs->num_glyphs; ++g) {
                // A line is as high as its glyphs together: at least its lowest glyph. Glyphs of
                // one run differ (a character no font has is a box lower than the font's line).
                PangoRectangle logical;
                pango_font_get_glyph_extents(run->item->analysis.font, glyphs->glyphs[g].glyph, nullptr, &logical);
                lowest = lowest < 0 ? logical.height : std::min<int64_t>(lowest, logical.height);
                const int at = run->item->offset + glyphs->log_clusters[g];
                if (at < start || at >= end || g_unichar_isspace(g_utf8_get_char(text + at))) continue;
                Span& cluster = clusters[static_cast<size_t>(at - start)];
                cluster.advance += glyphs->glyphs[g].geometry.width;
                ++cluster.glyphs;
            }
        }
        if (lowest < 0) {  // an empty paragraph: the line the layout's font gives it
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            lowest = logical.height;
        }
        Span all, piece, widest;
        auto endPiece = [&] {
            widest.advance = std::max(widest.advance, piece.advance);
            widest.glyphs = std::max(widest.glyphs, piece.glyphs);
            piece = {};
        };
        for (; byte < end; byte = next(byte), ++character) {
            if (byte > start && character < attributeCount && attributes[character].is_char_break) endPiece();
            const Span& cluster = clusters[static_cast<size_t>(byte - start)];
            all.advance += cluster.advance, all.glyphs += cluster.glyphs;
            piece.advance += cluster.advance, piece.glyphs += cluster.glyphs;
        }
        endPiece();
        paragraphs.push_back({.width = static_cast<double>(all.advance) * px,
                              .glyphs = all.glyphs,
                              .widestPiece = static_cast<double>(widest.advance) * px,
                              .pieceGlyphs = widest.glyphs,
                              .lineHeight = static_cast<double>(std::max<int64_t>(lowest, 0)) * px});
    }
    return paragraphs;
}

}  // namespace

bool TextLayout::sizeInRange(double sizePx) { return std::isfinite(sizePx) && sizePx > 0 && sizePx <= kMaxSizePx; }

struct TextLayout::State {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::string family;
    double scale = 1;  // the layout is set at 1 / scale of the asked size
    ~State() {
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
    }
};

TextLayout::TextLayout(const std::string& text, const TextStyle& style, double wrapWidth, TextBox::Wrap wrap,
                       TextBox::HAlign align)
    : m_state(std::make_unique<State>()) {
    if (!sizeInRange(style.sizePx))
        throw GraphicsError(GraphicsError::Kind::BadArgument, "text size must be above 0 and at most 4000 pixels");
    if (!std::isfinite(style.letterSpacingPx) || !std::isfinite(style.lineSpacing) || !std::isfinite(wrapWidth))
        throw GraphicsError(GraphicsError::Kind::BadArgument, "text spacing or width is not a number");
    m_state->family = Fonts::resolveFamily(style.family);
    FontSystem& fonts = FontSystem::get();
    std::lock_guard<std::recursive_mutex> hold(fonts.lock);
    m_state->context = pango_font_map_create_context(fonts.map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, style.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(m_state->context, options);
    cairo_font_options_destroy(options);

    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    const std::string utf8(valid);
    g_free(valid);
    setLayout(utf8, style, wrapWidth, wrap, align);
    for (int round = 0; round < kMaxScaleRounds; ++round) {
        const LayoutUnits units = unitsOf(m_state->layout, style.lineSpacing);
        if (units.reached <= kMaxUnits) return;
        const double unscaled = static_cast<double>(units.expected) * m_state->scale;
        while (unscaled / m_state->scale > kMaxUnits) m_state->scale *= 2;
        if (style.sizePx / m_state->scale < kMinScaledEmPx) break;
        // Glyphs placed at whole pixels of the smaller layout would stand off by up to the scale.
        pango_context_set_round_glyph_positions(m_state->context, FALSE);
        setLayout(utf8, style, wrapWidth, wrap, align);
    }
    throw GraphicsError(GraphicsError::Kind::TooLarge, "text too long to lay out at this size");
}

void TextLayout::setLayout(const std::string& utf8, const TextStyle& style, double wrapWidth, TextBox::Wrap wrap,
                           TextBox::HAlign align) {
    const double scale = m_state->scale;
    if (m_state->layout) g_object_unref(m_state->layout);
    m_state->layout = pango_layout_new(m_state->context);
    pango_layout_set_text(m_state->layout, utf8.c_str(), -1);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, m_state->family.c_str());
    pango_font_description_set_absolute_size(font, style.sizePx / scale * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(m_state->layout, font);
    pango_font_description_free(font);

    PangoAttrList* attributes = pango_attr_list_new();
    if (style.letterSpacingPx != 0)
        pango_attr_list_insert(
            attributes, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacingPx / scale * PANGO_SCALE)));
    if (style.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.strikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(m_state->layout, attributes);
    pango_attr_list_unref(attributes);

    if (style.lineSpacing > 0) pango_layout_set_line_spacing(m_state->layout, static_cast<float>(style.lineSpacing));
    if (wrapWidth > 0 && wrap != TextBox::Wrap::None) {
        pango_layout_set_width(m_state->layout, static_cast<int>(std::min(wrapWidth, 1e6) / scale * PANGO_SCALE));
        pango_layout_set_wrap(m_state->layout, wrap == TextBox::Wrap::Char ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(m_state->layout, pangoAlignment(align));
    pango_layout_set_justify(m_state->layout, align == TextBox::HAlign::Justify);
}

TextLayout::~TextLayout() {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    m_state.reset();
}

TextRect TextLayout::logicalExtents() const {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    PangoRectangle logical;
    pango_layout_get_extents(m_state->layout, nullptr, &logical);
    return toRect(logical, m_state->scale);
}

TextRect TextLayout::inkExtents() const {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    PangoRectangle ink;
    pango_layout_get_extents(m_state->layout, &ink, nullptr);
    return toRect(ink, m_state->scale);
}

std::string TextLayout::family() const { return m_state->family; }

void TextLayout::drawAt(Canvas& canvas, double x, double y) const {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    cairo_t* cr = canvas.native();
    PangoRectangle logical;
    pango_layout_get_extents(m_state->layout, nullptr, &logical);
    // The layout's own font options (antialiasing) win over the surface's. The context takes the
    // canvas's transform before a layout set smaller is scaled back: pango sets blank lines,
    // underline and strikeout by the context's matrix, and a matrix with the scale in it would
    // set them smaller again by the scale.
    pango_cairo_update_context(cr, m_state->context);
    pango_layout_context_changed(m_state->layout);
    const double scale = m_state->scale;
    if (scale != 1) {
        // A layout set smaller is drawn scaled back, from its own top-left corner.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        x = y = 0;
    }
    cairo_move_to(cr, x - static_cast<double>(logical.x) / PANGO_SCALE, y - static_cast<double>(logical.y) / PANGO_SCALE);
    pango_cairo_show_layout(cr, m_state->layout);
    cairo_new_path(cr);
    if (scale != 1) cairo_restore(cr);
}

TextHeightBound TextLayout::heightBound(const std::string& text, const TextStyle& style) {
    const TextLayout layout(text, style);
    // Letter spacing does not grow with the size: nothing is known.
    if (style.letterSpacingPx != 0) return {};
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    return TextHeightBound(paragraphsOf(layout.m_state->layout, layout.m_state->scale), style.lineSpacing);
}

void TextLayout::drawInBox(Canvas& canvas, const std::string& text, const TextStyle& style, const TextBox& box) {
    const TextLayout layout(text, style, box.width, box.wrap, box.hAlign);
    const TextRect logical = layout.logicalExtents();
    double dx = 0, dy = 0;
    switch (box.hAlign) {
        case TextBox::HAlign::Centre: dx = (box.width - logical.width) / 2; break;
        case TextBox::HAlign::Right: dx = box.width - logical.width; break;
        default: break;
    }
    switch (box.vAlign) {
        case TextBox::VAlign::Middle: dy = (box.height - logical.height) / 2; break;
        case TextBox::VAlign::Bottom: dy = box.height - logical.height; break;
        default: break;
    }
    canvas.save();
    if (box.clip) canvas.clipRectangle(box.x, box.y, box.width, box.height);
    // A wrapped layout already sets its lines inside the box's width (logical.x holds that).
    layout.drawAt(canvas, box.x + dx, box.y + dy);
    canvas.restore();
}

}  // namespace platform::graphics
