// Barcode items: the barcode engine encodes and renders the symbol into 1-bit rows; the item
// sizes, places and draws it like a picture, and draws the human-readable text of 1D symbols
// with the text item.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CTolvprint.h"
#include "GuardedDrawing.h"
#include "ImageBuffer.h"
#include "BarcodeText.h"
#include "ImageLimits.h"
#include "IntRange.h"
#include "ItemPlacement.h"
#include "barcode/Barcode1D.h"
#include "barcode/BitCanvas.h"
#include "barcode/Pdf417.h"
#include "barcode/QrCode.h"
#include "barcode/QRSymbol.h"

namespace tolv {

using namespace tolv::barcode;
using platform::graphics::Picture;
using platform::graphics::Surface;

namespace {

// The engine's callbacks for the human-readable text: measured with the job's barcode font.
class TextOwner : public TextMeasurer {
public:
    explicit TextOwner(CTolvprint& engine) : m_engine(engine) {}
    int measureTextWidth(const char* text, int length) override { return m_engine.measureTextWidth(text, length); }
    int measureTextHeight() override { return m_engine.measureTextHeight(); }

private:
    CTolvprint& m_engine;
};

// A box in label units turned by quarter turns clockwise about a centre.
struct UnitBox {
    int x, y, w, h;
};

UnitBox turnedAbout(UnitBox b, int turns, double cx, double cy) {
    turns &= 3;
    const double px = b.x + b.w / 2.0 - cx;
    const double py = b.y + b.h / 2.0 - cy;
    double qx = px, qy = py;
    switch (turns) {
    case 1: qx = -py; qy = px; break;
    case 2: qx = -px; qy = -py; break;
    case 3: qx = py; qy = -px; break;
    default: break;
    }
    const int w = (turns & 1) ? b.h : b.w;
    const int h = (turns & 1) ? b.w : b.h;
    return {IntRange::truncate(cx + qx - w / 2.0), IntRange::truncate(cy + qy - h / 2.0), w, h};
}

// The symbol rendered at its own origin into cleared rows of its size, laid out as canvases are
// (BitCanvas::strideFor); false when the renderer reports a failure in its low byte.
template <typename Symbol>
bool renderedRows(Symbol* symbol, int (*render)(Symbol*, BitCanvas*), std::vector<uint8_t>& rows, int& stride) {
    stride = BitCanvas::strideFor(symbol->width);
    rows.assign(static_cast<size_t>(stride) * symbol->height, 0);
    BitCanvas canvas(rows.data(), symbol->width, symbol->height, static_cast<uint16_t>(stride));
    symbol->originX = symbol->originY = 0;
    return (render(symbol, &canvas) & 0xFF) == 0;
}

// Packed symbol rows as a picture, set bits black.
Picture pictureOfRows(const std::vector<uint8_t>& rows, int width, int height, int stride) {
    return ImageBuffer::fromBits(rows.data(), width, height, static_cast<size_t>(stride), true);
}

}  // namespace

int CTolvprint::measureTextWidth(const char* text, int length) {
    if (!text || length < 0 || length > 255) return 0;
    // Text is measured without a page; a job that could not start has no text to measure.
    if (jobState == kNoJob) return 0;
    const double points = fontSizeForHeight(settings.fontName, settings.fontStyle, settings.barcodeTextHeight);
    const double width = textMetrics().width(std::string(text, static_cast<size_t>(length)),
                                             createFont(settings.fontName, settings.fontStyle, points));
    if (!(width > 0) || width > 65535) return 0;
    return static_cast<int>(width);
}

int CTolvprint::Draw1DBarcode(const uint8_t* data, int length, int type, int x, int y, int w, int h,
                              int textHeight) {
    if (length < 0 || w < 0 || h < 0 || (length > 0 && !data)) return kBadArgument;
    // An implicit job starts before the settings are read: its start resets them. Its failure
    // is reported when the page opens, after the data and the box are checked, so a refused
    // symbol leaves no page behind to print.
    if (jobState == kNoJob) startImplicitJob();
    const bool quarter = settings.itemOrientation & 1;
    const int symbolWidth = quarter ? h : w;
    const int symbolHeight = quarter ? w : h;
    const UnitMapper map = mapper();
    const int barHeight = BarcodeText::barHeight(map, symbolHeight, textHeight, settings.textGap);

    // The engine reads a changed copy of the settings; the record is whole again afterwards.
    const LabelSettings saved = settings;
    const int requested = symbolWidth > 0 ? map.dotsFromUnitsX(symbolWidth) : settings.defaultSymbolWidth;
    settings.barHeight = static_cast<int16_t>(std::clamp(map.dotsFromUnitsY(barHeight), 0, 32767));
    settings.pageOrientation = 0;
    if (textHeight < 1) {
        settings.barcodeFlags &= static_cast<uint8_t>(~0x03);
    } else {
        settings.barcodeTextHeight = map.dotsFromUnitsY(textHeight);
        if (!(settings.barcodeFlags & 0x03)) settings.barcodeFlags |= 0x01;
    }
    const BarcodeSettings engineSettings = settings.barcodeSettings();
    TextOwner owner(*this);
    BarcodeSymbol* symbol =
        BarcodeSymbol::create(&engineSettings, &owner, static_cast<uint16_t>(std::clamp(requested, 0, 65535)));
    if (!symbol) {
        settings = saved;
        return kSystemFailure;
    }
    const int encoded = Barcode1D::encodeBarcode1D(symbol, type, data, length, 0);
    settings = saved;
    if (encoded != 0 || symbol->kind() != BarcodeSymbol::kKind || symbol->width == 0 || symbol->height == 0)
        return kBadArgument;
    // A symbol is a picture: none beyond the pictures' limits is rendered.
    if (!pictureSizeAllowed(symbol->width, symbol->height)) return kSystemFailure;

    ItemPlacement::placeItemInBox(settings, x, y, w, h, map.unitsFromDotsX(symbol->width),
                                  map.unitsFromDotsY(symbol->height));
    std::vector<uint8_t> rows;
    int stride = 0;
    if (!renderedRows(symbol, &Barcode1D::renderBarcodeSymbol, rows, stride)) return kSystemFailure;
    const int result = DrawImageObject(pictureOfRows(rows, symbol->width, symbol->height, stride), x, y, w, h, 257);
    if (result != kOk || symbol->textLength == 0) return result;

    // Human-readable text, laid out in the unturned symbol frame, each piece turned with the item.
    const int turns = settings.itemOrientation & 3;
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    const int frameW = (turns & 1) ? h : w;
    const int frameH = (turns & 1) ? w : h;
    const int a = IntRange::truncate(cx - frameW / 2.0);
    const int t = IntRange::truncate(cy - frameH / 2.0);
    settings.horizontalAlignment = 1;
    settings.verticalAlignment = 0;
    const std::vector<BarcodeText::Piece> pieces = BarcodeText::pieces(*symbol, map, a, t, frameW, frameH, textHeight);
    if (pieces.size() == 1) {
        settings.horizontalAlignment =
            saved.barcodeTextAlignment < 3 ? saved.barcodeTextAlignment : saved.horizontalAlignment;
    }
    for (const BarcodeText::Piece& piece : pieces) {
        const UnitBox turned = turnedAbout({piece.x, piece.y, piece.w, piece.h}, turns, cx, cy);
        DrawText(piece.text.c_str(), turned.x, turned.y, turned.w, turned.h, saved.fontName, piece.fontHeight,
                 saved.fontStyle);
    }
    settings = saved;
    return kOk;
}

int CTolvprint::DrawQRCode(const uint8_t* data, int length, int x, int y, int w, int h) {
    if (length < 0 || w < 0 || h < 0 || (length > 0 && !data)) return kBadArgument;
    const UnitMapper map = mapper();
    const int gx = map.dotsFromUnitsX(w);
    const int gy = map.dotsFromUnitsY(h);
    const int limit = (gx > 0 && gy > 0) ? std::min(gx, gy) : (gx > 0 ? gx : (gy > 0 ? gy : 0));
    const BarcodeSettings engineSettings = settings.barcodeSettings();
    QRSymbol* symbol = QRSymbol::create(&engineSettings, static_cast<uint16_t>(std::clamp(limit, 0, 65535)),
                                        settings.qrVersion, settings.qrMode, settings.qrEccLevel);
    if (!symbol) return kSystemFailure;
    if (QrCode::encodeQRCode(symbol, data, length, settings.itemOrientation, 0, 0) != 0 ||
        symbol->kind() != QRSymbol::kKind || symbol->width == 0 || symbol->height == 0)
        return kBadArgument;
    if (!pictureSizeAllowed(symbol->width, symbol->height)) return kSystemFailure;
    ItemPlacement::placeItemInBox(settings, x, y, w, h, map.unitsFromDotsX(symbol->width),
                                  map.unitsFromDotsY(symbol->height));
    DeviceBox box;
    if (const int result = mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    std::vector<uint8_t> rows;
    int stride = 0;
    if (!renderedRows(symbol, &QrCode::renderQRCode, rows, stride)) return kSystemFailure;
    if (const int result = BeginPage()) return result;
    // The encoder turned the symbol with the item; the page turn is in the mapping.
    return guardedDrawing(
        [&] { return drawSurfaceInBox(Surface::fromBits(rows.data(), symbol->width, symbol->height, stride), box); });
}

int CTolvprint::DrawPdf417(const uint8_t* data, int length, int x, int y, int w, int h) {
    if (length < 0 || w < 0 || h < 0 || (length > 0 && !data) || length > 1108) return kBadArgument;
    const bool quarter = settings.itemOrientation & 1;
    Pdf417Params p;
    Pdf417::pdf417Init(&p);
    if (w > 0 && h > 0) p.aspectRatio = quarter ? static_cast<float>(w) / h : static_cast<float>(h) / w;
    static const char kEmpty[] = "";
    p.text = length > 0 ? reinterpret_cast<const char*>(data) : kEmpty;
    p.textLength = static_cast<int16_t>(length);
    // Modes 1, 2, 3: automatic, text, binary segmentation.
    if (settings.pdf417Mode >= 1 && settings.pdf417Mode <= 3) p.options |= Pdf417Params::kModeAuto * settings.pdf417Mode;
    if (settings.pdf417ErrorLevel >= 1 && settings.pdf417ErrorLevel <= 8) {
        p.options |= Pdf417Params::kUseErrorLevel;
        p.errorLevel = static_cast<int8_t>(settings.pdf417ErrorLevel);
    }
    Pdf417::pdf417PaintCode(&p);
    struct Freed {
        Pdf417Params& p;
        ~Freed() { Pdf417::pdf417Free(&p); }
    } freed{p};
    if (p.error != 0 || p.bitColumns == 0 || p.codeRows == 0) return kBadArgument;

    const UnitMapper map = mapper();
    int g = map.dotsFromUnitsX(w);
    int v = map.dotsFromUnitsY(h);
    if (quarter) std::swap(g, v);
    const int K = p.bitColumns;
    const int R = p.codeRows;
    const double Y = p.rowHeight;
    int l, r;
    if (g > 0) {
        l = g / K;
        if (v > 0) l = std::min(l, static_cast<int>(v / Y / R + 0.000001));
        l = std::max(l, 1);
        r = static_cast<int>(l * Y + 0.000001);
    } else if (v > 0) {
        r = v / R;
        l = static_cast<int>(r / Y + 0.000001);
        if (l <= 0) {
            l = 1;
            r = static_cast<int>(Y + 0.000001);
        }
    } else {
        l = std::max<int>(settings.moduleSize, 1);
        r = static_cast<int>(l * Y + 0.000001);
    }
    r = std::max(r, 1);
    const int64_t width = static_cast<int64_t>(l) * K;
    const int64_t height = static_cast<int64_t>(r) * R;
    if (!pictureSizeAllowed(width, height)) return kSystemFailure;
    ItemPlacement::placeItemInBox(settings, x, y, w, h, map.unitsFromDotsX(static_cast<int>(width)),
                                  map.unitsFromDotsY(static_cast<int>(height)));
    // Every module l dots wide, every code row r dots high.
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const uint32_t rowBytes = p.rowBytes();
    for (int row = 0; row < picture.height; ++row) {
        const uint8_t* bits = p.bitmap + static_cast<size_t>(row / r) * rowBytes;
        uint32_t* out = picture.argb.data() + static_cast<size_t>(row) * picture.width;
        for (int col = 0; col < picture.width; ++col) {
            const int m = col / l;
            out[col] = ((bits[m >> 3] >> (7 - (m & 7))) & 1) ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    return DrawImageObject(picture, x, y, w, h, 257);
}

}  // namespace tolv
