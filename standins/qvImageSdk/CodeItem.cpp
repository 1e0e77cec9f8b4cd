/*
 * Encodes bar code and QR items and paints them on a canvas as black rectangles. Both drawing
 * methods check the item's fields first, then work in the turned box: they encode under the engine
 * lock into a bitmap of their own, release the lock, check the result and the size, and paint. The
 * encode helpers copy the text and render the dots into their own result, so the engine's symbol
 * is not needed once the lock is gone. The format checks use the same helpers without a canvas.
 */
#include "CodeItem.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "ImageError.h"
#include "JsonFields.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/TextLayout.h"
#include "tolvprint/barcode/Barcode1D.h"
#include "tolvprint/barcode/QrCode.h"
#include "tolvprint/barcode/QRSymbol.h"

using platform::graphics::Canvas;
namespace bc = tolv::barcode;

namespace {

constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);
constexpr int kFirstType = 20, kLastType = 29;  // UPC-A .. ISBN, the engine's type codes
constexpr int kMaxQrLevel = 3;                  // L, M, Q, H

[[noreturn]] void refuse(const std::string& where, const std::string& why) {
    throw ImageError(ImageCode::BadLabel, where + ": " + why);
}

// Held around every call of encodeBarcode and encodeQr. A local static is built once, even when
// several threads arrive first together.
std::mutex& engineLock() {
    static std::mutex m;
    return m;
}

// The engine reserves no room for text: this library sets the text itself.
struct NoText : bc::TextMeasurer {
    int measureTextWidth(const char*, int) override { return 0; }
    int measureTextHeight() override { return 0; }
};

// A rendered symbol as packed rows (set = black).
struct Bits {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bytes;
    // The leftmost dot is the highest bit: x = 10 is bit 5 of byte 1.
    bool black(int x, int y) const { return (bytes[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1; }
};

Bits canvasFor(int width, int height) {
    Bits b{width, height, bc::BitCanvas::strideFor(width), {}};
    // Starts all white, so the renderer has only the black dots to set.
    b.bytes.assign(static_cast<size_t>(b.stride) * height, 0);
    return b;
}

// One rectangle per run of black dots, filled at once.
void paint(Canvas& canvas, const Bits& bits, double x0, double y0) {
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width;) {
            if (!bits.black(x, y)) {
                ++x;
                continue;
            }
            // The dots 0110 give one rectangle at x = 1, two wide. The scan goes on at end, which
            // is at least one past x, so the loop always advances.
            int end = x;
            while (end < bits.width && bits.black(end, y)) ++end;
            canvas.rectangle(x0 + x, y0 + y, end - x, 1);
            x = end;
        }
    canvas.fill();
}

struct Barcode {
    // 0 is success. drawBarcode has its own message for 2; 4 is also what the helper sets when no
    // symbol could be created.
    int result = 0;  // the engine's encode result
    // The type of the symbol that came out, which callers compare with the type they asked for.
    int typeUsed = 0;
    Bits bits;
    std::string text;
};

// Under engineLock. barHeight and width in dots; width 0 asks for one-dot modules.
Barcode encodeBarcode(int type, const std::string& data, int width, int barHeight) {
    bc::BarcodeSettings settings;
    settings.barcodeTextHeight = 0;
    settings.barcodeOption = 0x13;  // narrow 1, wide 3 before scaling to the box
    // The upper limit keeps the height within 16 signed bits; a bare cast of a larger value would
    // change it.
    settings.barHeight = static_cast<int16_t>(std::clamp(barHeight, 1, 20000));
    NoText owner;
    Barcode out;
    bc::BarcodeSymbol* symbol =
        bc::BarcodeSymbol::create(&settings, &owner, static_cast<uint16_t>(std::clamp(width, 0, 20000)));
    if (!symbol) {
        out.result = 4;
        return out;
    }
    // Encoding comes before the bitmap, which takes its size from the encoded symbol.
    out.result = bc::Barcode1D::encodeBarcode1D(symbol, type, reinterpret_cast<const uint8_t*>(data.data()),
                                                static_cast<int>(data.size()), 0);
    if (out.result != 0) return out;
    out.typeUsed = symbol->typeCode;
    // Copied by length while the lock is held, so the text stays valid when another thread uses
    // the engine.
    out.text.assign(symbol->text(), symbol->textLength);
    out.bits = canvasFor(symbol->width, symbol->height);
    bc::BitCanvas target(out.bits.bytes.data(), symbol->width, symbol->height, static_cast<uint16_t>(out.bits.stride));
    // The bitmap is exactly as large as the symbol, so any other origin would push dots over its
    // edge.
    symbol->originX = symbol->originY = 0;
    // The render result replaces the encode result, so a caller sees a failure of either step in
    // one field.
    out.result = bc::Barcode1D::renderBarcodeSymbol(symbol, &target);
    return out;
}

// The local result type, not the engine's bc::QrCode, whose functions are called below with their
// namespace.
struct QrCode {
    int result = 0;
    int levelUsed = 0;
    Bits bits;
};

// Under engineLock. sizeLimit in dots; 0 gives one-dot modules.
QrCode encodeQr(int level, const std::string& data, int sizeLimit) {
    bc::BarcodeSettings settings;
    settings.qrModuleSize = 1;
    QrCode out;
    bc::QRSymbol* symbol =
        bc::QRSymbol::create(&settings, static_cast<uint16_t>(std::clamp(sizeLimit, 0, 20000)), 0, 0, level);
    if (!symbol) {
        out.result = 4;
        return out;
    }
    // Same order as for bar codes: encode, size the bitmap from the symbol, then render into it.
    out.result = bc::QrCode::encodeQRCode(symbol, reinterpret_cast<const uint8_t*>(data.data()),
                                          static_cast<int>(data.size()), 0, 0, 0);
    if (out.result != 0) return out;
    out.levelUsed = symbol->eccLevel;
    out.bits = canvasFor(symbol->width, symbol->height);
    bc::BitCanvas target(out.bits.bytes.data(), symbol->width, symbol->height, static_cast<uint16_t>(out.bits.stride));
    symbol->originX = symbol->originY = 0;
    out.result = bc::QrCode::renderQRCode(symbol, &target);
    return out;
}

}  // namespace

void CodeItem::drawBarcode(Canvas& canvas, const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const ItemBox box(item, scale, where);
    const int type = JsonFields::integer(item, "codeType", 0, where, kBadLabel);
    if (type < kFirstType || type > kLastType)
        refuse(where, "\"codeType\" " + std::to_string(type) + " is not served (20 to 29)");
    const std::string value = JsonFields::text(item, "value", where, kBadLabel);
    if (value.empty()) refuse(where, "\"value\" is empty");
    const int position = JsonFields::integer(item, "textPosition", 0, where, kBadLabel);
    if (position < 0 || position > 2) refuse(where, "\"textPosition\" " + std::to_string(position) + " is not served (0 none, 1 above, 2 below)");
    const double fontSize = JsonFields::number(item, "fontSize", 0, where, kBadLabel);
    const double textHeight = JsonFields::number(item, "textHeight", 0, where, kBadLabel);
    if (fontSize < 0 || fontSize > 500 || textHeight < 0 || textHeight > 500)
        refuse(where, "\"fontSize\" and \"textHeight\" (millimetres) must lie in [0, 500]");

    // The box sides w and h are in dots. A refusal in here is thrown out through drawTurned to the
    // caller.
    box.drawTurned(canvas, [&](double w, double h) {
        // The text band: "textHeight", else the font's size and a fifth.
        const double band = position == 0 ? 0 : (textHeight > 0 ? textHeight : fontSize * 1.2) * scale.dotsPerMm;
        // Rounded down so that bars and band together never exceed the box: 100 - 28.8 leaves 71
        // dots for the bars.
        const int barHeight = static_cast<int>(h - band);
        if (barHeight < 1) refuse(where, "the box leaves no room for bars below the text");
        Barcode code;
        {
            // The lock covers the encoding only; painting uses the copied bitmap and does not hold
            // up other threads.
            std::lock_guard<std::mutex> hold(engineLock());
            code = encodeBarcode(type, value, static_cast<int>(w), barHeight);
        }
        if (code.result == 2) refuse(where, "\"value\" is longer than 100 bytes");
        if (code.result != 0) refuse(where, "the bar code cannot be encoded (engine result " + std::to_string(code.result) + ")");
        // Success alone is not enough: a symbol of another type than the one asked for is refused,
        // not printed.
        if (code.typeUsed != type)
            refuse(where, "\"value\" is not valid for bar code type " + std::to_string(type));
        // The bitmap is painted dot for dot and never shrunk, so a symbol that is too wide has to
        // be refused.
        if (code.bits.width > w) refuse(where, "the bar code needs " + std::to_string(code.bits.width) + " dots, its box has " + std::to_string(static_cast<int>(w)));
        // Rounded down to keep the bars on whole dots within the box: 200 dots of box and 171 of
        // symbol give 14, not 14.5.
        const double x0 = std::floor((w - code.bits.width) / 2);
        // With the text above, the bars move to the bottom edge: 100 - 71 puts them at 29.
        paint(canvas, code.bits, x0, position == 1 ? h - barHeight : 0);
        // With neither "fontSize" nor "textHeight" the band is 0, so no text appears even when a
        // position is set.
        if (position == 0 || code.text.empty() || band < 1) return;
        platform::graphics::TextStyle style;
        // Without a font size the rule for the band is turned round: a band of 24 dots gives a
        // text size of 20.
        style.sizePx = (fontSize > 0 ? fontSize * scale.dotsPerMm : band / 1.2);
        style.antialias = scale.antialias;
        platform::graphics::TextBox text{0, position == 1 ? 0 : static_cast<double>(barHeight), w, band,
                                         platform::graphics::TextBox::HAlign::Centre,
                                         platform::graphics::TextBox::VAlign::Middle};
        try {
            platform::graphics::TextLayout::drawInBox(canvas, code.text, style, text);
        } catch (const platform::graphics::GraphicsError& e) {
            // Turned into an ImageError so that a text failure also names the item.
            refuse(where, e.what());
        }
    });
}

void CodeItem::drawQrCode(Canvas& canvas, const Json::Value& item, const DrawScale& scale, const std::string& where) {
    const ItemBox box(item, scale, where);
    const int level = JsonFields::integer(item, "codeType", 0, where, kBadLabel);
    if (level < 0 || level > kMaxQrLevel)
        refuse(where, "\"codeType\" " + std::to_string(level) + " is not served (0 L, 1 M, 2 Q, 3 H)");
    const std::string value = JsonFields::text(item, "value", where, kBadLabel);
    if (value.empty()) refuse(where, "\"value\" is empty");
    box.drawTurned(canvas, [&](double w, double h) {
        // The symbol is square, so the shorter side limits it, cut to whole dots: a box of 40.7 by
        // 60 gives 40.
        const int side = static_cast<int>(std::min(w, h));
        QrCode code;
        {
            std::lock_guard<std::mutex> hold(engineLock());
            code = encodeQr(level, value, side);
        }
        if (code.result != 0) refuse(where, "\"value\" cannot be encoded as a QR code (too long for any version)");
        if (code.bits.width > side) refuse(where, "the QR code needs " + std::to_string(code.bits.width) + " dots, its box has " + std::to_string(side));
        // Centred both ways on whole dots: a symbol of 33 in a box of 50 by 41 starts at 8 and 4.
        paint(canvas, code.bits, std::floor((w - code.bits.width) / 2), std::floor((h - code.bits.height) / 2));
    });
}

int CodeItem::barcodeFormatCheck(int codeType, const std::string& text) {
    if (codeType < kFirstType || codeType > kLastType || text.empty()) return -1;
    std::lock_guard<std::mutex> hold(engineLock());
    // One-dot modules and bars one dot high keep the trial bitmap small. The helper also renders,
    // so a render failure counts as -1 too.
    const Barcode code = encodeBarcode(codeType, text, 0, 1);
    return code.result == 0 && code.typeUsed == codeType ? 0 : -1;
}

int CodeItem::qrcodeFormatCheck(int codeType, const std::string& text) {
    if (codeType < 0 || codeType > kMaxQrLevel || text.empty()) return -1;
    std::lock_guard<std::mutex> hold(engineLock());
    const QrCode code = encodeQr(codeType, text, 0);
    // The level the engine settled on must be the one asked for, not just any level that holds the
    // text.
    return code.result == 0 && code.levelUsed == codeType ? 0 : -1;
}
