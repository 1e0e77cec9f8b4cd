// The drawing board: a label built item by item, read back as label JSON. Every Draw call
// returns 0 when the item was added, -1 when it was not (no board yet, or a value it cannot
// take).
#include <cmath>
#include <string>

#include "DrawingBoard.h"
#include "ExportCall.h"
#include "qvImageSdk.h"

namespace {

// Floats from the caller are kept to four decimals, so 0.1 stays 0.1 in the label text.
double number(float value) {
    // JSON has no way to write NaN or infinity, so both become 0.
    if (!std::isfinite(value)) return 0.0;
    // The float 0.1 widens to about 0.1000000015; times 10000 and rounded it is 1000, and the
    // division gives the double 0.1.
    return std::round(double{value} * 10000.0) / 10000.0;
}

// Builds the fields that all item kinds share; each Draw function adds its own before passing the
// item to the board.
Json::Value item(const char* type, float x, float y, float width, float height) {
    Json::Value v(Json::objectValue);
    v["type"] = type;
    v["x"] = number(x);
    v["y"] = number(y);
    v["width"] = number(width);
    v["height"] = number(height);
    return v;
}

// A null pointer gives two zeros, so the array always has two entries. Otherwise the caller must
// supply two floats.
Json::Value dashes(const float dashwidth[2]) {
    Json::Value v(Json::arrayValue);
    v.append(dashwidth ? number(dashwidth[0]) : 0.0);
    v.append(dashwidth ? number(dashwidth[1]) : 0.0);
    return v;
}

// The item is moved along, which spares a copy of long values such as picture text.
int add(Json::Value v) { return DrawingBoard::instance().add(std::move(v)) ? 0 : -1; }

}  // namespace

extern "C" {

int InitDrawingBoard(float width, float height, int rotate, const char* fontPath) {
    // Replaces any label already begun, items included. The rotation is stored as given, without a
    // check here.
    DrawingBoard::instance().start(number(width), number(height), rotate, fontPath ? fontPath : "");
    return 0;
}

int DrawLableText(float x, float y, float width, float height, const char* value, const char* fontFamily,
                  float fontSize, int rotate, int textAlignHorizonral, int textAlignVertical, int lineMode,
                  float letterSpacing, float lineSpacing, const bool fontStyle[4]) {
    Json::Value v = item("text", x, y, width, height);
    v["value"] = value ? value : "";
    v["fontFamily"] = fontFamily ? fontFamily : "";
    v["fontSize"] = number(fontSize);
    v["rotate"] = rotate;
    // This spelling is part of the label text that callers get back, so changing it changes the
    // output format.
    v["textAlignHorizonral"] = textAlignHorizonral;
    v["textAlignVertical"] = textAlignVertical;
    v["lineMode"] = lineMode;
    v["letterSpacing"] = number(letterSpacing);
    v["lineSpacing"] = number(lineSpacing);
    Json::Value style(Json::arrayValue);
    // Null means no style at all; otherwise exactly four flags are read from the caller's array.
    for (int i = 0; i < 4; ++i) style.append(fontStyle ? fontStyle[i] : false);
    v["fontStyle"] = style;
    return add(std::move(v));
}

int DrawLableBarCode(float x, float y, float width, float height, int codeType, const char* value, float fontSize,
                     int rotate, float textHeight, int textPosition) {
    Json::Value v = item("barcode", x, y, width, height);
    // Stored without a check: CodeItem::drawBarcode tests the type, value and text position when
    // the label is drawn. A result of 0 therefore says only that the item is on the board.
    v["codeType"] = codeType;
    v["value"] = value ? value : "";
    v["fontSize"] = number(fontSize);
    v["rotate"] = rotate;
    v["textHeight"] = number(textHeight);
    v["textPosition"] = textPosition;
    return add(std::move(v));
}

int DrawLableQrCode(float x, float y, float width, float height, const char* value, int codeType, int rotate) {
    Json::Value v = item("qrcode", x, y, width, height);
    v["value"] = value ? value : "";
    // For a QR item this is the error-correction level, 0 to 3, which is tested on drawing and not
    // here.
    v["codeType"] = codeType;
    v["rotate"] = rotate;
    return add(std::move(v));
}

int DrawLableLine(float x, float y, float width, float height, int rotate, int lineType, const float dashwidth[2]) {
    Json::Value v = item("line", x, y, width, height);
    v["rotate"] = rotate;
    v["lineType"] = lineType;
    v["dashwidth"] = dashes(dashwidth);
    return add(std::move(v));
}

int DrawLableGraph(float x, float y, float width, float height, int graphType, int rotate, float cornerRadius,
                   float lineWidth, int lineType, const float dashwidth[2]) {
    // The type given here is only a start value, which setGraphType overwrites: graph type 3 makes
    // it a filled "ellipse".
    Json::Value v = item("rectangle", x, y, width, height);
    // An unknown graph type leaves before add, so the board stays as it was.
    if (!DrawingBoard::setGraphType(v, graphType)) return -1;
    v["rotate"] = rotate;
    v["cornerRadius"] = number(cornerRadius);
    v["lineWidth"] = number(lineWidth);
    v["lineType"] = lineType;
    v["dashwidth"] = dashes(dashwidth);
    return add(std::move(v));
}

int DrawLableImage(const char* imageData, float x, float y, float width, float height, int rotate,
                   int imageProcessingType, float imageProcessingValue) {
    Json::Value v = item("image", x, y, width, height);
    // Kept as the text it came in and not decoded here, so an unreadable picture is still accepted
    // at this point.
    v["imageData"] = imageData ? imageData : "";
    v["rotate"] = rotate;
    v["imageProcessingType"] = imageProcessingType;
    v["imageProcessingValue"] = number(imageProcessingValue);
    return add(std::move(v));
}

char* GenerateLableJson(int* length) {
    // Cleared first, so a failure leaves a length of 0 beside the null result.
    if (length) *length = 0;
    // The error code has nowhere to go, so null is the caller's only sign of failure. A board not
    // yet started is no failure: it gives an empty string, not null.
    return ExportCall::run(ExportCall::toCode(nullptr), static_cast<char*>(nullptr),
                           [&] { return ExportCall::copyText(DrawingBoard::instance().json(), length); });
}

}  // extern "C"
