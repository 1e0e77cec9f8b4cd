// Text in a box: the font fitted to the box height, shrunk until the text fits, then drawn
// aligned and turned with the page and the item.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CTolvprint.h"
#include "GuardedDrawing.h"
#include "IntRange.h"
#include "PangoTextMetrics.h"
#include "platform/graphics/RotatedTransform.h"
#include "platform/graphics/TextLayout.h"

namespace tolv {

using platform::graphics::TextBox;
using platform::graphics::TextLayout;
using platform::graphics::TextStyle;

namespace {

// Font names beyond this are no family any font system knows: they take the fallback face.
constexpr size_t kMaxFamilyBytes = 255;
// The shrink loop ends after this many rounds whatever its measurements say.
constexpr int kMaxShrinkRounds = 400;
bool measured(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

TextMetrics& CTolvprint::textMetrics() { return m_metrics ? *m_metrics : PangoTextMetrics::instance(); }

FontSpec CTolvprint::createFont(const char* name, int style, double points) const {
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
    // Beyond the largest font nothing can be measured: the line is measured at the largest and
    // scaled, as lines scale with the em.
    const double largest = largestFontSize(name, style);
    for (int round = 0; round < 3; ++round) {
        const double at = std::min(size, largest);
        const double h = textMetrics().height("WHg", createFont(name, style, at), 0);
        // A failed, empty or absurd measurement ends the rounds with the size reached so far.
        if (!measured(h)) break;
        const double next = at * heightDots / h;
        if (!measured(next)) break;
        size = next;
    }
    return size;
}

double CTolvprint::largestFontSize(const char* name, int style) const {
    double size = platform::graphics::TextLayout::kMaxSizePx * 72.0 / dpiY;
    // The conversion back to dots may round above the limit: step below it.
    for (int step = 0; step < 4 && !createFont(name, style, size).canBeMade(); ++step) size = std::nextafter(size, 0.0);
    return size;
}

double CTolvprint::fittedTextSize(const std::string& text, const char* fontName, int fontStyle, int heightDots,
                                  int boxWidth, int boxHeight) {
    const int minDots = static_cast<int>(dpiY * 141 / 2540.0 + 0.5);
    double size = fontSizeForHeight(fontName, fontStyle, heightDots);
    // Fonts beyond the graphics layer's largest can be neither made nor measured: text asked
    // for larger starts shrinking from the largest, so it is set at the largest size that fits.
    const double largest = largestFontSize(fontName, fontStyle);
    if (!(size <= largest)) size = largest;
    const double minSize = fontSizeForHeight(fontName, fontStyle, minDots);
    if (!(size > minSize)) return size;
    // A height a step of the layer's precision over the box fits: it is the box height measured
    // (a taller box would otherwise get smaller text).
    const double fits = boxHeight + TextLayout::kPrecisionPx;
    // What the text needs at least at the start size and in proportion below it: a size at which
    // that passes the box cannot fit and is stepped past without laying the text out (a long text
    // takes up to seconds a layout at the largest sizes).
    const double start = size;
    const platform::graphics::TextHeightBound least =
        textMetrics().heightBound(text, createFont(fontName, fontStyle, start));
    // Shrink by 0.95 until the text's lines fit the box height or the minimum is reached. A failed
    // measurement fits nothing: the size shrinks on.
    for (int round = 0; size > minSize && round < kMaxShrinkRounds; ++round) {
        if (least.at(boxWidth, size / start) <= fits) {
            const double needed = textMetrics().height(text, createFont(fontName, fontStyle, size), boxWidth);
            if (measured(needed) && needed <= fits) break;
        }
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
    return guardedDrawing([&] {
        platform::graphics::RotatedTransform turn(*canvas(), settings.itemOrientation + settings.pageOrientation,
                                                  box.x, box.y, box.w, box.h);
        const double size =
            fittedTextSize(content, fontName, fontStyle, mapper().dotsFromUnitsY(fontHeight), box.w, box.h);
        FontSpec font = createFont(fontName, fontStyle, size);
        // Only where the page's resolution leaves no size the graphics layer makes: an unusable font.
        if (!font.canBeMade()) return static_cast<int>(kBadArgument);
        TextStyle style = font.textStyle();
        style.antialias = !printerMode();  // single-bit glyphs on printer pages
        const TextBox place{.x = static_cast<double>(box.x),
                            .y = static_cast<double>(box.y),
                            .width = static_cast<double>(box.w),
                            .height = static_cast<double>(box.h),
                            .hAlign = settings.horizontalAlignment == 1   ? TextBox::HAlign::Centre
                                      : settings.horizontalAlignment == 2 ? TextBox::HAlign::Right
                                                                          : TextBox::HAlign::Left,
                            .vAlign = settings.verticalAlignment == 1   ? TextBox::VAlign::Middle
                                      : settings.verticalAlignment == 2 ? TextBox::VAlign::Bottom
                                                                        : TextBox::VAlign::Top,
                            .wrap = TextBox::Wrap::Word,
                            .clip = true};
        canvas()->setColour(0xFF000000u);
        TextLayout::drawInBox(*canvas(), content, style, place);
        return static_cast<int>(kOk);
    });
}

}  // namespace tolv
