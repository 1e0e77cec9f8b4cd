#include "platform/graphics/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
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

TextRect toRect(const PangoRectangle& r) {
    return {static_cast<double>(r.x) / PANGO_SCALE, static_cast<double>(r.y) / PANGO_SCALE,
            static_cast<double>(r.width) / PANGO_SCALE, static_cast<double>(r.height) / PANGO_SCALE};
}

}  // namespace

bool TextLayout::sizeInRange(double sizePx) { return std::isfinite(sizePx) && sizePx > 0 && sizePx <= kMaxSizePx; }

struct TextLayout::State {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    std::string family;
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
    m_state->layout = pango_layout_new(m_state->context);

    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(m_state->layout, valid, -1);
    g_free(valid);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, m_state->family.c_str());
    pango_font_description_set_absolute_size(font, style.sizePx * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(m_state->layout, font);
    pango_font_description_free(font);

    PangoAttrList* attributes = pango_attr_list_new();
    if (style.letterSpacingPx != 0)
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacingPx * PANGO_SCALE)));
    if (style.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.strikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(m_state->layout, attributes);
    pango_attr_list_unref(attributes);

    if (style.lineSpacing > 0) pango_layout_set_line_spacing(m_state->layout, static_cast<float>(style.lineSpacing));
    if (wrapWidth > 0 && wrap != TextBox::Wrap::None) {
        pango_layout_set_width(m_state->layout, static_cast<int>(std::min(wrapWidth, 1e6) * PANGO_SCALE));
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
    return toRect(logical);
}

TextRect TextLayout::inkExtents() const {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    PangoRectangle ink;
    pango_layout_get_extents(m_state->layout, &ink, nullptr);
    return toRect(ink);
}

std::string TextLayout::family() const { return m_state->family; }

void TextLayout::drawAt(Canvas& canvas, double x, double y) const {
    std::lock_guard<std::recursive_mutex> hold(FontSystem::get().lock);
    cairo_t* cr = canvas.native();
    PangoRectangle logical;
    pango_layout_get_extents(m_state->layout, nullptr, &logical);
    // The layout's own font options (antialiasing) win over the surface's.
    pango_cairo_update_context(cr, m_state->context);
    pango_layout_context_changed(m_state->layout);
    cairo_move_to(cr, x - static_cast<double>(logical.x) / PANGO_SCALE, y - static_cast<double>(logical.y) / PANGO_SCALE);
    pango_cairo_show_layout(cr, m_state->layout);
    cairo_new_path(cr);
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
