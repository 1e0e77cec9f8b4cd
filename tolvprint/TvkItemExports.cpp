// The drawing item exports (shapes, text, images, barcodes) and the item settings they read.
#include <cstring>
#include <string>

#include "ExportLock.h"
#include "ImageLimits.h"
#include "Tolvprint.h"
#include "platform/TextCodec.h"
#include "platform/graphics/CairoImport.h"
#include "platform/graphics/GraphicsError.h"

using namespace tolv;

namespace {

// The bytes a text-form 2D export encodes, by the job's textEncoding: 0 the text's bytes,
// 1 UTF-16 little-endian, 2 UTF-8 (invalid sequences as U+FFFD).
std::string symbolBytes(const char* text, int encoding) {
    // Building the string reads up to the first zero byte, so text must not be null;
    // drawTextSymbol checks that before calling.
    const std::string given(text);
    if (encoding == 0) return given;
    // Each code unit becomes two bytes, low byte first: the letter A gives 41 00, and é, C3 A9 in
    // UTF-8, gives E9 00. The result can hold zero bytes, so its length has to come from size().
    if (encoding == 1) return platform::TextCodec::utf8ToUtf16Le(given);
    // Reached for 2 and for other values besides 0 and 1 as well, so an unknown encoding is
    // treated as UTF-8.
    return platform::TextCodec::replaceInvalidUtf8(given);
}

// Changes the pointer's type only: no bytes are copied, so the source buffer has to stay alive
// while the result is in use.
const uint8_t* bytesOf(const void* data) { return static_cast<const uint8_t*>(data); }

// A 2D symbol of a zero-terminated text, converted by the job's textEncoding: 1 for a null text
// or a negative size.
int drawTextSymbol(int (CTolvprint::*draw)(const uint8_t*, int, int, int, int, int), const char* text, int x, int y,
                   int width, int height) {
    // The conversion runs inside the lock because textEncoding belongs to the shared engine, and
    // another thread could otherwise change it between reading and drawing.
    return locked([&](CTolvprint& e) {
        if (!text || width < 0 || height < 0) return int{kBadArgument};
        const std::string bytes = symbolBytes(text, e.settings.textEncoding);
        // The draw methods take an int length, so the size is tested before the cast. UTF-16 can
        // double the text: 1200000000 ASCII characters make 2400000000 bytes, over the limit of
        // 2147483647.
        if (bytes.size() > 0x7FFFFFFF) return int{kBadArgument};
        // The parentheses around e.*draw are needed because a call binds tighter than the member
        // pointer operator.
        return (e.*draw)(bytesOf(bytes.data()), static_cast<int>(bytes.size()), x, y, width, height);
    });
}

// Bitmap handles of the public header as pictures; false for a null or impossible bitmap.
bool pictureOfBitmap(const TvkBitmap* bitmap, bool useAlpha, platform::graphics::Picture& out) {
    // The three refusals all come before the first write to out, so a false result leaves the
    // picture as it was.
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0) return false;
    // A negative stride is not read as bottom-up rows: like zero, it is replaced by width * 4, so
    // width 5 gives 20 bytes.
    const int64_t stride = bitmap->stride > 0 ? bitmap->stride : static_cast<int64_t>(bitmap->width) * 4;
    // Padding after the row is allowed, but only in whole pixels, because rows are stepped in
    // pixels: with width 5, stride 24 passes while 16 and 22 do not.
    if (stride < static_cast<int64_t>(bitmap->width) * 4 || stride % 4 != 0) return false;
    if (!pictureSizeAllowed(bitmap->width, bitmap->height)) return false;
    out.width = bitmap->width;
    out.height = bitmap->height;
    out.argb.resize(static_cast<size_t>(bitmap->width) * bitmap->height);
    for (int y = 0; y < bitmap->height; ++y) {
        // With width 5 and stride 24, row 3 starts 18 pixels into the source and is written from
        // index 15 of argb, so the padding pixel of each row is dropped.
        const uint32_t* row = bitmap->pixels + static_cast<size_t>(y) * static_cast<size_t>(stride / 4);
        for (int x = 0; x < bitmap->width; ++x)
            out.argb[static_cast<size_t>(y) * bitmap->width + x] = useAlpha ? row[x] : (row[x] | 0xFF000000u);
    }
    return true;
}

// A bitmap or icon handle drawn as a picture: 1 for a null handle or a negative size, 7 for a
// bitmap that makes no picture.
int drawBitmap(const TvkBitmap* bitmap, bool useAlpha, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        // Testing the handle here, before pictureOfBitmap does, separates a null handle
        // (kBadArgument) from one with no pixels or an impossible size (kImageFailure).
        if (!bitmap || width < 0 || height < 0) return int{kBadArgument};
        platform::graphics::Picture picture;
        if (!pictureOfBitmap(bitmap, useAlpha, picture)) return int{kImageFailure};
        return e.DrawImageObject(picture, x, y, width, height, threshold);
    });
}

// An item alignment (0..2) stored in the job's settings; 1 for any other value.
int setAlignment(uint8_t LabelSettings::*field, unsigned alignment) {
    return locked([&](CTolvprint& e) {
        // Comes before the cast, as 257 would otherwise be stored as 1. A refused value leaves the
        // earlier setting in force.
        if (alignment > 2) return int{kBadArgument};
        e.settings.*field = static_cast<uint8_t>(alignment);
        return int{kOk};
    });
}

// An item setting read out; 1 for a null pointer.
template <typename Field>
int readItemSetting(Field LabelSettings::*field, int* out) {
    // Field follows the member's own type, so one template serves the alignments and the
    // orientation; the value is converted to int as it is written.
    return locked([&](CTolvprint& e) {
        if (!out) return int{kBadArgument};
        *out = e.settings.*field;
        return int{kOk};
    });
}

}  // namespace

extern "C" {

// Shapes and text
int TvkDrawLine(int x1, int y1, int x2, int y2, int lineWidth) {
    return locked([&](CTolvprint& e) { return e.DrawLine(x1, y1, x2, y2, lineWidth); });
}
int TvkDrawDashLine(int x1, int y1, int x2, int y2, int lineWidth, const int* dashes, int count) {
    // true selects the dashed form of the same engine method that draws solid lines. dashes holds
    // count ints, dash and space in turn, as the two wrappers below build them.
    return locked([&](CTolvprint& e) { return e.DrawLine(x1, y1, x2, y2, lineWidth, true, dashes, count); });
}
int TvkDrawDashLine2(int x1, int y1, int x2, int y2, int lineWidth, int dash, int space) {
    // The array lives on this stack frame, which lasts until the drawing call returns. Dash 10 and
    // space 5 give {10, 5} with a count of 2.
    const int pattern[2] = {dash, space};
    return TvkDrawDashLine(x1, y1, x2, y2, lineWidth, pattern, 2);
}
int TvkDrawDashLine4(int x1, int y1, int x2, int y2, int lineWidth, int dash1, int space1, int dash2, int space2) {
    // Two dash lengths can alternate this way: 20, 5, 5, 5 makes a long dash, a gap, a short dash
    // and a gap.
    const int pattern[4] = {dash1, space1, dash2, space2};
    return TvkDrawDashLine(x1, y1, x2, y2, lineWidth, pattern, 4);
}
int TvkDrawRectangle(int x, int y, int width, int height, int lineWidth) {
    // The first argument picks the figure: false for the rectangle, true for the ellipse, here and
    // in FillShape.
    return locked([&](CTolvprint& e) { return e.DrawShape(false, x, y, width, height, lineWidth); });
}
int TvkDrawEllipse(int x, int y, int width, int height, int lineWidth) {
    return locked([&](CTolvprint& e) { return e.DrawShape(true, x, y, width, height, lineWidth); });
}
int TvkDrawRoundRectangle(int x, int y, int width, int height, int cornerWidth, int cornerHeight, int lineWidth) {
    return locked([&](CTolvprint& e) {
        // The last argument tells outline from fill; the filled variant below passes true with a
        // line width of 0.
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

// Images
int TvkDrawBitmap(const TvkBitmap* bitmap, const TvkPalette*, int x, int y, int width, int height, int threshold) {
    return drawBitmap(bitmap, false, x, y, width, height, threshold);
}
int TvkDrawIcon(const TvkBitmap* icon, int x, int y, int width, int height, int threshold) {
    return drawBitmap(icon, true, x, y, width, height, threshold);
}
int TvkDrawImage2(struct _cairo_surface* image, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        if (!image) return int{kBadArgument};
        platform::graphics::Picture picture;
        try {
            picture = platform::graphics::CairoImport::pictureOf(image);
        } catch (const platform::graphics::GraphicsError&) {
            return int{kImageFailure};
        }
        return e.DrawImageObject(picture, x, y, width, height, threshold);
    });
}
int TvkDrawImage(const char* source, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) { return e.DrawImageSource(source, x, y, width, height, threshold); });
}
int TvkDrawImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int x, int y,
                  int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        return e.DrawImageData(data, length, format, sourceWidth, sourceStride, x, y, width, height, threshold);
    });
}

// Barcodes
int TvkDraw1DBarcode2(const void* data, int length, int type, int x, int y, int width, int height, int textHeight) {
    return locked([&](CTolvprint& e) {
        return e.Draw1DBarcode(bytesOf(data), length, type, x, y, width, height, textHeight);
    });
}
int TvkDraw1DBarcode(const char* text, int type, int x, int y, int width, int height, int textHeight) {
    // These checks need only the arguments, so they run before the lock is taken; the null test
    // has to precede strlen.
    if (!text || width < 0 || height < 0) return kBadArgument;
    const size_t length = std::strlen(text);
    if (length > 0x7FFFFFFF) return kBadArgument;
    // The text goes on as its own bytes, ABC as length 3, with no conversion by textEncoding here,
    // unlike the 2D text exports.
    return TvkDraw1DBarcode2(text, static_cast<int>(length), type, x, y, width, height, textHeight);
}
int TvkDraw2DPdf417_2(const void* data, int length, int x, int y, int width, int height) {
    // The explicit length lets the data contain zero bytes, which the text form below cannot take,
    // as it ends at the first one.
    return locked([&](CTolvprint& e) { return e.DrawPdf417(bytesOf(data), length, x, y, width, height); });
}
int TvkDraw2DPdf417(const char* text, int x, int y, int width, int height) {
    return drawTextSymbol(&CTolvprint::DrawPdf417, text, x, y, width, height);
}
int TvkDraw2DQRCode2(const void* data, int length, int x, int y, int width, int height) {
    return locked([&](CTolvprint& e) { return e.DrawQRCode(bytesOf(data), length, x, y, width, height); });
}
int TvkDraw2DQRCode(const char* text, int x, int y, int width, int height) {
    return drawTextSymbol(&CTolvprint::DrawQRCode, text, x, y, width, height);
}

// Item settings
int TvkSetItemOrientation(int orientation) {
    return locked([&](CTolvprint& e) {
        const int turns = CTolvprint::quarterTurnsOf(orientation);
        if (turns < 0) return int{kBadArgument};
        e.settings.itemOrientation = static_cast<uint16_t>(turns);
        return int{kOk};
    });
}
int TvkSetItemHorizontalAlignment(unsigned alignment) {
    return setAlignment(&LabelSettings::horizontalAlignment, alignment);
}
int TvkSetItemVerticalAlignment(unsigned alignment) {
    return setAlignment(&LabelSettings::verticalAlignment, alignment);
}
int TvkGetItemOrientation(int* orientation) { return readItemSetting(&LabelSettings::itemOrientation, orientation); }
int TvkGetItemHorizontalAlignment(int* alignment) {
    return readItemSetting(&LabelSettings::horizontalAlignment, alignment);
}
int TvkGetItemVerticalAlignment(int* alignment) { return readItemSetting(&LabelSettings::verticalAlignment, alignment); }

}  // extern "C"
