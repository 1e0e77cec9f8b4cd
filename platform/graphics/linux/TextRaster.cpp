// The cell and width rules of Windows fonts on the layer's pango text: the em size follows from
// the face's cell-to-em ratio, the horizontal scale from its average character width.
#include "platform/graphics/TextRaster.h"

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/TextLayout.h"

namespace platform::graphics {
namespace {

constexpr double kProbeSize = 100;
constexpr int kDefaultCell = 16;
// The average width of a face is that of its lower-case letters, as the font tables count it.
constexpr const char* kAverageSample = "abcdefghijklmnopqrstuvwxyz";

struct Setting {
    TextStyle style;
    double scaleX = 1;
    double cell = 0;
};

TextStyle styleOf(const CellFont& font, double em) {
    TextStyle s;
    s.family = font.face;
    s.sizePx = em;
    s.bold = font.bold;
    s.italic = font.italic;
    s.underline = font.underline;
    s.antialias = false;
    return s;
}

Setting settingOf(const CellFont& font) {
    // Cell height over em size of this face, measured once at a large size.
    const double ratio = TextLayout("Xg", styleOf(font, kProbeSize)).logicalExtents().height / kProbeSize;
    double em = font.height < 0 ? -font.height : (font.height > 0 ? font.height : kDefaultCell) / ratio;
    if (em < 1) em = 1;
    Setting s{styleOf(font, em), 1, em * ratio};
    if (font.width > 0) {
        const double average = TextLayout(kAverageSample, s.style).logicalExtents().width / 26;
        if (average > 0) s.scaleX = font.width / average;
    }
    return s;
}

}  // namespace

TextExtent TextRaster::measure(const std::string& utf8, const CellFont& font) {
    const Setting s = settingOf(font);
    const double advance = utf8.empty() ? 0 : TextLayout(utf8, s.style).logicalExtents().width * s.scaleX;
    return TextExtent{static_cast<int>(std::lround(advance)), static_cast<int>(std::lround(s.cell))};
}

MonoBitmap TextRaster::draw(const std::string& utf8, const CellFont& font, int quarterTurns) {
    const TextExtent extent = measure(utf8, font);
    const int w0 = extent.cx - 1, h0 = extent.cy;
    MonoBitmap out;
    if (w0 <= 0 || h0 <= 0) return out;
    const Setting s = settingOf(font);
    Surface surface(Surface::Format::A8, w0, h0);
    {
        Canvas canvas(surface);
        canvas.setAntialias(false);
        canvas.setColour(0xFF000000);
        canvas.scale(s.scaleX, 1);
        TextLayout(utf8, s.style).drawAt(canvas, 0, 0);
    }
    surface.flush();
    const uint8_t* cover = surface.data();
    const int stride = surface.stride();
    const int turns = ((quarterTurns % 4) + 4) % 4;
    out.width = turns % 2 ? h0 : w0;
    out.height = turns % 2 ? w0 : h0;
    out.bytesPerRow = ((out.width + 31) / 32) * 4;
    out.bits.assign(size_t(out.bytesPerRow) * out.height, 0);
    for (int y = 0; y < h0; ++y) {
        for (int x = 0; x < w0; ++x) {
            if (cover[size_t(y) * stride + x] < 128) continue;
            int nx = x, ny = y;  // counter-clockwise quarter turns
            if (turns == 1) {
                nx = y;
                ny = w0 - 1 - x;
            } else if (turns == 2) {
                nx = w0 - 1 - x;
                ny = h0 - 1 - y;
            } else if (turns == 3) {
                nx = h0 - 1 - y;
                ny = x;
            }
            out.bits[size_t(ny) * out.bytesPerRow + nx / 8] |= static_cast<uint8_t>(0x80 >> (nx % 8));
        }
    }
    return out;
}

}  // namespace platform::graphics
