// Text in a box: the font fitted to the box height, shrunk until the text fits, then drawn
// aligned and turned with the page and the item.
#include <cmath>
#include <cstring>
#include <new>

#include "CTolvprint.h"
#include "IntRange.h"
#include "TextMetrics.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/RotatedTransform.h"
#include "platform/graphics/TextLayout.h"

namespace tolv {

using platform::graphics::GraphicsError;
using platform::graphics::TextBox;
using platform::graphics::TextLayout;
using platform::graphics::TextStyle;

namespace {

// Font names beyond this are no family any font system knows: they take the fallback face.
constexpr size_t kMaxFamilyBytes = 255;
// The shrink loop ends after this many rounds whatever its measurements say.
constexpr int kMaxShrinkRounds = 400;
// Measurements kept (a few labels' worth of texts and sizes), and the longest text kept.
constexpr size_t kMaxRemembered = 4096;
constexpr size_t kMaxRememberedText = 1024;

TextStyle styleOf(const FontSpec& font) {
    TextStyle style;
    style.family = font.family;
    style.sizePx = font.sizePx;
    style.bold = font.style & 1;
    style.italic = font.style & 2;
    style.underline = font.style & 4;
    style.strikeout = font.style & 8;
    return style;
}

bool measured(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

template <typename F>
double PangoTextMetrics::remembered(Measure what, const std::string& text, const FontSpec& font, double wrapWidth,
                                   F&& measure) {
    if (text.size() > kMaxRememberedText) return measure();
    std::string key;
    key.reserve(text.size() + font.family.size() + 32);
    key += static_cast<char>(what);
    for (double v : {font.sizePx, wrapWidth, static_cast<double>(font.style)})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key += font.family;
    key += '\0';
    key += text;
    const uint64_t generation = platform::graphics::Fonts::generation();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (generation != m_generation) {
            m_known.clear();
            m_generation = generation;
        }
        if (auto known = m_known.find(key); known != m_known.end()) return known->second;
    }
    const double value = measure();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_known.size() >= kMaxRemembered) m_known.clear();
    m_known.emplace(std::move(key), value);
    return value;
}

double PangoTextMetrics::height(const std::string& text, const FontSpec& font, double wrapWidth) {
    return remembered(Measure::Height, text, font, wrapWidth, [&] {
        try {
            const TextLayout layout(text, styleOf(font), wrapWidth,
                                    wrapWidth > 0 ? TextBox::Wrap::Word : TextBox::Wrap::None);
            return layout.logicalExtents().height;
        } catch (const GraphicsError&) {
            return 0.0;
        }
    });
}

double PangoTextMetrics::width(const std::string& text, const FontSpec& font) {
    return remembered(Measure::Width, text, font, 0, [&] {
        try {
            const TextLayout layout(text, styleOf(font));
            return layout.logicalExtents().width;
        } catch (const GraphicsError&) {
            return 0.0;
        }
    });
}

PangoTextMetrics& PangoTextMetrics::instance() {
    static PangoTextMetrics metrics;
    return metrics;
}

TextMetrics& CTolvprint::textMetrics() { return m_metrics ? *m_metrics : PangoTextMetrics::instance(); }

FontSpec CTolvprint::fontOf(const char* name, int style, double points) const {
    FontSpec font;
    if (name && std::strlen(name) <= kMaxFamilyBytes) font.family = name;
    font.sizePx = points * dpiY / 72.0;
    font.style = style;
    return font;
}

double CTolvprint::fontSizeForHeight(const char* name, int style, int heightDots) {
    const int hundredths = IntRange::truncate(static_cast<double>(heightDots) * 2540.0 / dpiY + 0.5);
    // Text is measured without the page's surface, so the rounds run with or without a page.
    double size = hundredths * 72.0 / 2540.0;
    for (int round = 0; round < 3; ++round) {
        const double h = textMetrics().height("WHg", fontOf(name, style, size), 0);
        // A failed, empty or absurd measurement ends the rounds with the size reached so far.
        if (!measured(h)) break;
        const double next = size * heightDots / h;
        if (!measured(next)) break;
        size = next;
    }
    return size;
}

double CTolvprint::fittedTextSize(const std::string& text, const char* fontName, int fontStyle, int heightDots,
                                  int boxWidth, int boxHeight) {
    const int minDots = static_cast<int>(dpiY * 141 / 2540.0 + 0.5);
    double size = fontSizeForHeight(fontName, fontStyle, heightDots);
    const double minSize = fontSizeForHeight(fontName, fontStyle, minDots);
    // Shrink by 0.95 until the text's lines fit the box height or the minimum is reached.
    for (int round = 0; size > minSize && round < kMaxShrinkRounds; ++round) {
        const double needed = textMetrics().height(text, fontOf(fontName, fontStyle, size), boxWidth);
        if (needed <= boxHeight) break;
        size *= 0.95;
    }
    return size;
}

int CTolvprint::DrawText(const char* text, int x, int y, int w, int h, const char* fontName, int fontHeight,
                         int fontStyle) {
    if (!text || w <= 0 || h <= 0) return kBadArgument;
    if (fontHeight <= 0) fontHeight = h;
    DeviceBox box;
    if (const int result = mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    if (const int result = BeginPage()) return result;
    const std::string content(text);
    try {
        platform::graphics::RotatedTransform turn(*canvas(), settings.itemOrientation + settings.pageOrientation,
                                                  box.x, box.y, box.w, box.h);
        const double size =
            fittedTextSize(content, fontName, fontStyle, mapper().dotsFromUnitsY(fontHeight), box.w, box.h);
        FontSpec font = fontOf(fontName, fontStyle, size);
        if (!measured(font.sizePx)) return kBadArgument;
        TextStyle style = styleOf(font);
        style.antialias = !printerMode();  // single-bit glyphs on printer pages
        TextBox place;
        place.x = box.x;
        place.y = box.y;
        place.width = box.w;
        place.height = box.h;
        place.hAlign = settings.horizontalAlignment == 1   ? TextBox::HAlign::Centre
                       : settings.horizontalAlignment == 2 ? TextBox::HAlign::Right
                                                           : TextBox::HAlign::Left;
        place.vAlign = settings.verticalAlignment == 1   ? TextBox::VAlign::Middle
                       : settings.verticalAlignment == 2 ? TextBox::VAlign::Bottom
                                                         : TextBox::VAlign::Top;
        place.wrap = TextBox::Wrap::Word;
        place.clip = true;
        canvas()->setColour(0xFF000000u);
        TextLayout::drawInBox(*canvas(), content, style, place);
    } catch (const GraphicsError&) {
        return kSystemFailure;
    } catch (const std::bad_alloc&) {
        return kSystemFailure;
    }
    return kOk;
}

}  // namespace tolv
