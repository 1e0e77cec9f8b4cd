/*
 * Measures text through the graphics layer and remembers the results, so a repeated question costs
 * a map lookup instead of a layout. Height and width share one store, keyed by everything that can
 * change the answer and emptied when the font generation moves on. The lower bound on the height
 * goes straight to the layout code. A graphics error becomes a zero or empty answer, so callers
 * see an unmeasurable text rather than an exception.
 */
#include "PangoTextMetrics.h"

#include "platform/graphics/Fonts.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/TextLayout.h"

namespace tolv {

using platform::graphics::GraphicsError;
using platform::graphics::TextBox;
using platform::graphics::TextLayout;

namespace {

// Measurements kept (a few labels' worth of texts and sizes), and the longest text kept.
constexpr size_t kMaxRemembered = 4096;
constexpr size_t kMaxRememberedText = 1024;

}  // namespace

template <typename F>
double PangoTextMetrics::remembered(Measure what, const std::string& text, const FontSpec& font, double wrapWidth,
                                   F&& measure) {
    if (text.size() > kMaxRememberedText) return measure();
    std::string key;
    key.reserve(text.size() + font.family.size() + 32);
    key += static_cast<char>(what);
    // These three values take a fixed number of bytes, so no separator is needed between them; the
    // style's small bit values are exact as doubles.
    for (double v : {font.sizePx, wrapWidth, static_cast<double>(font.style)})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key += font.family;
    // The zero byte ends the family name: without it, family "ab" with text "c" and family "a"
    // with text "bc" would share a key.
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
    // The lock is not held during the layout, so a slow text does not block other threads. Two
    // threads may measure the same text; emplace then keeps the value stored first.
    const double value = measure();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_known.size() >= kMaxRemembered) m_known.clear();
    m_known.emplace(std::move(key), value);
    return value;
}

double PangoTextMetrics::height(const std::string& text, const FontSpec& font, double wrapWidth) {
    return remembered(Measure::Height, text, font, wrapWidth, [&] {
        try {
            const TextLayout layout(text, font.textStyle(), wrapWidth,
                                    wrapWidth > 0 ? TextBox::Wrap::Word : TextBox::Wrap::None);
            return layout.logicalExtents().height;
        } catch (const GraphicsError&) {
            // Returned from inside the measuring body, so the failure is remembered like a
            // measurement.
            return 0.0;
        }
    });
}

double PangoTextMetrics::width(const std::string& text, const FontSpec& font) {
    return remembered(Measure::Width, text, font, 0, [&] {
        try {
            const TextLayout layout(text, font.textStyle());
            return layout.logicalExtents().width;
        } catch (const GraphicsError&) {
            return 0.0;
        }
    });
}

platform::graphics::TextHeightBound PangoTextMetrics::heightBound(const std::string& text, const FontSpec& font) {
    try {
        return TextLayout::heightBound(text, font.textStyle());
    } catch (const GraphicsError&) {
        return {};
    }
}

PangoTextMetrics& PangoTextMetrics::instance() {
    static PangoTextMetrics metrics;
    return metrics;
}

}  // namespace tolv
