// The shape, text and barcode exports.
#include <cstring>
#include <string>

#include "ExportLock.h"
#include "Tolvprint.h"
#include "platform/TextCodec.h"

using namespace tolv;

namespace {

// The bytes a text-form 2D export encodes, by the job's textEncoding: 0 the text's bytes,
// 1 UTF-16 little-endian, 2 UTF-8 (invalid sequences as U+FFFD).
std::string symbolBytes(const char* text, int encoding) {
    const std::string given(text);
    if (encoding == 0) return given;
    if (encoding == 1) return platform::TextCodec::utf8ToUtf16Le(given);
    return platform::TextCodec::replaceInvalidUtf8(given);
}

const uint8_t* bytesOf(const void* data) { return static_cast<const uint8_t*>(data); }

}  // namespace

extern "C" {

int TvkDrawLine(int x1, int y1, int x2, int y2, int lineWidth) {
    return locked([&](CTolvprint& e) { return e.DrawLine(x1, y1, x2, y2, lineWidth); });
}
int TvkDrawDashLine(int x1, int y1, int x2, int y2, int lineWidth, const int* dashes, int count) {
    return locked([&](CTolvprint& e) { return e.DrawLine(x1, y1, x2, y2, lineWidth, true, dashes, count); });
}
int TvkDrawDashLine2(int x1, int y1, int x2, int y2, int lineWidth, int dash, int space) {
    const int pattern[2] = {dash, space};
    return TvkDrawDashLine(x1, y1, x2, y2, lineWidth, pattern, 2);
}
int TvkDrawDashLine4(int x1, int y1, int x2, int y2, int lineWidth, int dash1, int space1, int dash2, int space2) {
    const int pattern[4] = {dash1, space1, dash2, space2};
    return TvkDrawDashLine(x1, y1, x2, y2, lineWidth, pattern, 4);
}
int TvkDrawRectangle(int x, int y, int width, int height, int lineWidth) {
    return locked([&](CTolvprint& e) { return e.DrawShape(false, x, y, width, height, lineWidth); });
}
int TvkDrawEllipse(int x, int y, int width, int height, int lineWidth) {
    return locked([&](CTolvprint& e) { return e.DrawShape(true, x, y, width, height, lineWidth); });
}
int TvkDrawRoundRectangle(int x, int y, int width, int height, int cornerWidth, int cornerHeight, int lineWidth) {
    return locked([&](CTolvprint& e) {
        return e.RoundRectangle(x, y, width, height, cornerWidth, cornerHeight, lineWidth, false);
    });
}
int TvkFillRectangle(int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) { return e.FillShape(false, x, y, width, height); });
}
int TvkFillEllipse(int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) { return e.FillShape(true, x, y, width, height); });
}
int TvkFillRoundRectangle(int x, int y, int width, int height, int cornerWidth, int cornerHeight) {
    return locked([&](CTolvprint& e) {
        return e.RoundRectangle(x, y, width, height, cornerWidth, cornerHeight, 0, true);
    });
}
int TvkDrawText(const char* text, int x, int y, int width, int height, const char* fontName, int fontHeight,
                int fontStyle) {
    return locked([&](CTolvprint& e) {
        return e.DrawText(text, x, y, width, height, fontName, fontHeight, fontStyle);
    });
}

int TvkDraw1DBarcode2(const void* data, int length, int type, int x, int y, int width, int height, int textHeight) {
    return locked([&](CTolvprint& e) {
        return e.Draw1DBarcode(bytesOf(data), length, type, x, y, width, height, textHeight);
    });
}
int TvkDraw1DBarcode(const char* text, int type, int x, int y, int width, int height, int textHeight) {
    if (!text || width < 0 || height < 0) return kBadArgument;
    const size_t length = std::strlen(text);
    if (length > 0x7FFFFFFF) return kBadArgument;
    return TvkDraw1DBarcode2(text, static_cast<int>(length), type, x, y, width, height, textHeight);
}
int TvkDraw2DPdf417_2(const void* data, int length, int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) { return e.DrawPdf417(bytesOf(data), length, x, y, width, height); });
}
int TvkDraw2DPdf417(const char* text, int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) {
        if (!text || width < 0 || height < 0) return int{kBadArgument};
        const std::string bytes = symbolBytes(text, e.settings.textEncoding);
        if (bytes.size() > 0x7FFFFFFF) return int{kBadArgument};
        return e.DrawPdf417(bytesOf(bytes.data()), static_cast<int>(bytes.size()), x, y, width, height);
    });
}
int TvkDraw2DQRCode2(const void* data, int length, int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) { return e.DrawQRCode(bytesOf(data), length, x, y, width, height); });
}
int TvkDraw2DQRCode(const char* text, int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) {
        if (!text || width < 0 || height < 0) return int{kBadArgument};
        const std::string bytes = symbolBytes(text, e.settings.textEncoding);
        if (bytes.size() > 0x7FFFFFFF) return int{kBadArgument};
        return e.DrawQRCode(bytesOf(bytes.data()), static_cast<int>(bytes.size()), x, y, width, height);
    });
}

}  // extern "C"
