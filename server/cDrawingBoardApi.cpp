/*
 * Turns JSON drawing requests into calls on the image library bound to the service, and answers
 * each with a JSON reply. dispatchDrawingApi() picks the handler from "apiName"; the board and
 * drawing handlers pass a lambda to drawFrame(), which supplies the library and the parsed
 * parameters. The label itself is not kept here: the draws go to the library, and
 * GenerateLableJsonApi() later asks the library for the result, which the preview handler renders.
 * Fields that are absent or of the wrong type do not stop a request; they become defaults or
 * marker values that are passed on to the library.
 */
#include "server/cDrawingBoardApi.h"

#include <cfloat>
#include <cstring>
#include <string_view>

#include "server/ApiReply.h"
#include "server/PathText.h"
#include "server/cQvPrinterService.h"
#include "unit/json/JsonFastReader.h"
#include "unit/log/Log.h"

namespace {

// The reply's text when the service's imageSdkFunctions is null.
constexpr char kNotBound[] = "please init sdk first!";

// A reader's double narrowed to the library's float: beyond float's range it is held at the
// largest float, not turned into infinity.
float toFloat(double value) {
    // Converting a double outside float's range is undefined in C++, so the limits are tested
    // first: 1e300 becomes FLT_MAX. A NaN fails both tests and is passed on as NaN.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// The lenient reader the handlers read their requests with (comments allowed, any root). A
// picture's long Base64 text is read by the quick reader; whatever that declines, jsoncpp reads
// as before (a text it cannot read leaves what it read so far).
Json::Value readRequest(const std::string& request) {
    Json::Value root;
    if (JsonFastReader::read(request, root, JsonFastReader::Integers::Legacy)) return root;
    Json::Reader reader(Json::Features::all());
    reader.parse(request, root);
    return root;
}

Json::Value parameters(const std::string& request) {
    const Json::Value root = readRequest(request);
    // jsoncpp does not allow a lookup by key on an array, number or string, so such a root is
    // replaced by an empty object. The result is returned by value because p points into the local
    // root.
    if (!root.isObject()) return Json::Value(Json::objectValue);
    const Json::Value& p = root["parameter"];
    return p.isObject() ? p : Json::Value(Json::objectValue);
}

// The converter's return value is ignored because v already holds the outcome: the number, the
// fallback if the key is absent or null, or -2.0 for another type. With a fallback of 3.0, a
// missing "fontSize" gives 3.0 but "fontSize":"12" gives -2.0.
double readDouble(const Json::Value& p, const char* key, double fallback = 0) {
    double v = fallback;
    cDrawingBoardApi::drawJsonToDouble(p[key], &v);
    return v;
}
// The fallback survives only where the conversion leaves v untouched.
int readInt(const Json::Value& p, const char* key, int fallback = 0) {
    int v = fallback;
    cDrawingBoardApi::drawJsonToInt(p[key], &v);
    return v;
}
// An absent key gives an empty text, a value that is not a string the one-byte marker set by
// drawJsonToString().
std::string readText(const Json::Value& p, const char* key) {
    std::string v;
    cDrawingBoardApi::drawJsonToString(p[key], &v);
    return v;
}

// "dashwidth": both 0 unless an array; element 1 is read into the value element 0 left, so a
// missing second element repeats the first.
void readDashes(const Json::Value& p, float dashes[2]) {
    // Examples: [2] gives 2 and 2, [1.5, "x"] gives 1.5 and -2, since a wrong type overwrites v
    // while a missing element does not.
    dashes[0] = dashes[1] = 0;
    const Json::Value& d = p["dashwidth"];
    if (!d.isArray()) return;
    double v = 0;
    cDrawingBoardApi::drawJsonToDouble(d[0], &v);
    dashes[0] = toFloat(v);
    cDrawingBoardApi::drawJsonToDouble(d[1], &v);
    dashes[1] = toFloat(v);
}

struct Box {
    float x, y, width, height;
};
// Each side is read on its own: 0 when absent, -2 when it is not a number.
Box readBox(const Json::Value& p) {
    return {toFloat(readDouble(p, "x")), toFloat(readDouble(p, "y")), toFloat(readDouble(p, "width")),
            toFloat(readDouble(p, "height"))};
}

// The frame every drawing handler shares: its begin and end lines, the answer while the library
// is not bound (before the request is read), the parameters, and the success reply (the
// library's results are not looked at).
template <class Draw>
std::string drawFrame(cQvPrinterService& service, const char* apiName, const char* okText, const std::string& request,
                      Draw&& draw) {
    QV_LOG_INFO << apiName << "Api begin";
    ImageSdkFunctions* lib = service.imageSdkFunctions;
    if (!lib) return ApiReply::makeResult(apiName, -1, kNotBound, -1);
    // Unreadable or missing parameters arrive as an empty object, so the library is still called,
    // with every field at its default. The object is a temporary that ends with this call; draw
    // must not keep a reference to it.
    draw(*lib, parameters(request));
    QV_LOG_INFO << apiName << "Api end";
    return ApiReply::makeResult(apiName, 0, okText, 0);
}

}  // namespace

// Returns true only for a number. Both failures return false and differ in *out: null or absent
// leaves it as the caller set it, which is how defaults work, while a wrong type overwrites it
// with -2.0.
bool cDrawingBoardApi::drawJsonToDouble(const Json::Value& value, double* out) {
    if (value.isNull()) return false;
    // Booleans are ruled out by name, so true ends up as -2.0 and not as 1.0, however isNumeric()
    // classes them.
    if (value.isNumeric() && !value.isBool()) {
        *out = value.asDouble();
        return true;
    }
    *out = -2.0;
    return false;
}

bool cDrawingBoardApi::drawJsonToInt(const Json::Value& value, int* out) { return ApiReply::jsonToInt(value, out); }

// Same contract as drawJsonToDouble(), with the byte FE as the wrong-type marker. That byte never
// occurs in valid UTF-8, so it cannot be mistaken for a real text. Numbers are not converted: 123
// gives the marker.
bool cDrawingBoardApi::drawJsonToString(const Json::Value& value, std::string* out) {
    if (value.isNull()) return false;
    if (value.isString()) {
        *out = value.asString();
        return true;
    }
    *out = "\xFE";
    return false;
}

// Builds the same "printerImageProcessingInfo" object a "commitJob" request carries, with
// orientation, margins and quantity fixed at 0, four zeros and 1. Width and height are stored as
// the JSON values passed in, without rounding.
Json::Value cDrawingBoardApi::boardJobInfo(const Json::Value& width, const Json::Value& height, int horizontalOffset,
                                           int verticalOffset) {
    Json::Value info(Json::objectValue);
    info["width"] = width;
    info["height"] = height;
    info["orientation"] = 0;
    info["margin"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < 4; ++i) info["margin"].append(0);
    info["printQuantity"] = 1;
    info["horizontalOffset"] = horizontalOffset;
    info["verticalOffset"] = verticalOffset;
    info["epc"] = "";
    Json::Value board(Json::objectValue);
    board["printerImageProcessingInfo"] = info;
    return board;
}

// An empty result means no handler was chosen: the text did not parse to an object, "apiName" is
// not a string, or no name matched. The handlers get the raw request and parse it again
// themselves.
std::string cDrawingBoardApi::dispatchDrawingApi(const std::string& request) {
    Json::Value root;
    if (!ApiReply::parse(request, root) || !root.isObject()) return {};
    const Json::Value& name = root["apiName"];
    if (!name.isString()) return {};
    const std::string apiName = name.asString();
    struct Row {
        std::string_view name;
        std::string (cDrawingBoardApi::*handler)(const std::string&);
    };
    static const Row kRows[] = {
        {"InitDrawingBoard", &cDrawingBoardApi::InitDrawingBoardApi},
        {"DrawLableText", &cDrawingBoardApi::DrawLableTextApi},
        {"DrawLableBarCode", &cDrawingBoardApi::DrawLableBarCodeApi},
        {"DrawLableQrCode", &cDrawingBoardApi::DrawLableQrCodeApi},
        {"DrawLableLine", &cDrawingBoardApi::DrawLableLineApi},
        {"DrawLableGraph", &cDrawingBoardApi::DrawLableGraphApi},
        {"DrawLableImage", &cDrawingBoardApi::DrawLableImageApi},
    };
    // A row matches when its name occurs anywhere in "apiName", and the first match wins. A new
    // name that contains an existing one must therefore stand above it: "DrawLableLineEx" placed
    // below "DrawLableLine" would never be reached.
    for (const Row& row : kRows)
        if (apiName.find(row.name) != std::string::npos) return (this->*row.handler)(request);
    // Kept out of the table because this handler also takes the printer's resolution and so has a
    // different signature.
    if (apiName.find("generateImagePreviewImage") != std::string::npos)
        return generateImagePreviewImageApi(request, m_service.printerDpi);
    return {};
}

// Returns an empty text when the library is not bound or hands back nothing.
std::string cDrawingBoardApi::GenerateLableJsonApi() {
    ImageSdkFunctions* lib = m_service.imageSdkFunctions;
    if (!lib) return {};
    int length = 0;
    char* text = lib->GenerateLableJson(&length);
    if (!text) return {};
    // Copied by the reported length before the buffer goes back to the library, which has to
    // release it itself; a length of zero or less gives an empty text.
    std::string copy(text, length > 0 ? static_cast<size_t>(length) : 0);
    lib->freeImageData(text);
    return copy;
}

std::string cDrawingBoardApi::InitDrawingBoardApi(const std::string& request) {
    auto draw = [&](ImageSdkFunctions& lib, const Json::Value& p) {
        // Held as doubles because they are used twice: narrowed to float for the library, and at
        // full precision in the job info, where 40.1 stays 40.1.
        const double width = readDouble(p, "width"), height = readDouble(p, "height");
        lib.InitDrawingBoard(toFloat(width), toFloat(height), readInt(p, "rotate"), readText(p, "path").c_str());
        // Runs inside the lambda, so the service's board info is replaced only when the library is
        // bound.
        m_service.setDrawingBoardInfo(
            boardJobInfo(width, height, readInt(p, "HorizontalShift"), readInt(p, "verticalShift")));
    };
    return drawFrame(m_service, "InitDrawingBoard", "init draw board success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableTextApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        // The flags stay false unless the array has at least four elements. Further elements are
        // ignored, and an element that is not a boolean, such as 1, counts as false.
        bool style[4] = {false, false, false, false};
        const Json::Value& flags = p["fontStyle"];
        if (flags.isArray() && flags.size() >= 4)
            for (Json::ArrayIndex i = 0; i < 4; ++i) style[i] = flags[i].isBool() && flags[i].asBool();
        // An absent "fontSize" or "lineSpacing" falls back to 3.0 or 1.0, the other numbers to 0.
        // The temporary strings behind c_str() live until the call returns.
        lib.DrawLableText(b.x, b.y, b.width, b.height, readText(p, "value").c_str(), readText(p, "fontFamily").c_str(),
                          toFloat(readDouble(p, "fontSize", 3.0)), readInt(p, "rotate"),
                          readInt(p, "textAlignHorizonral"), readInt(p, "textAlignVertical"), readInt(p, "lineMode"),
                          toFloat(readDouble(p, "letterSpacing")), toFloat(readDouble(p, "lineSpacing", 1.0)), style);
    };
    return drawFrame(m_service, "DrawLableText", "draw text success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableBarCodeApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        // Unlike in the text handler, an absent "fontSize" is passed as 0 here.
        lib.DrawLableBarCode(b.x, b.y, b.width, b.height, readInt(p, "codeType"), readText(p, "value").c_str(),
                             toFloat(readDouble(p, "fontSize")), readInt(p, "rotate"),
                             toFloat(readDouble(p, "textHeight")), readInt(p, "textPosition"));
    };
    return drawFrame(m_service, "DrawLableBarCode", "draw bar code success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableQrCodeApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        // The text comes before the code type, the reverse of DrawLableBarCode; check the order
        // when copying a call.
        lib.DrawLableQrCode(b.x, b.y, b.width, b.height, readText(p, "value").c_str(), readInt(p, "codeType"),
                            readInt(p, "rotate"));
    };
    return drawFrame(m_service, "DrawLableQrCode", "draw qr code success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableLineApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        float dashes[2];
        readDashes(p, dashes);
        lib.DrawLableLine(b.x, b.y, b.width, b.height, readInt(p, "rotate"), readInt(p, "lineType"), dashes);
    };
    return drawFrame(m_service, "DrawLableLine", "draw line success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableGraphApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        float dashes[2];
        readDashes(p, dashes);
        // "rotate" is read as a number and cut toward zero (90.7 turns 90).
        const double rotate = readDouble(p, "rotate");
        // The range is tested before the cast, which would be undefined for a value int cannot
        // hold. 3e9 gives -2, the same result as a "rotate" that is not a number.
        const int turn = rotate >= INT32_MIN && rotate <= INT32_MAX ? static_cast<int>(rotate) : -2;
        lib.DrawLableGraph(b.x, b.y, b.width, b.height, readInt(p, "graphType"), turn,
                           toFloat(readDouble(p, "cornerRadius")), toFloat(readDouble(p, "lineWidth")),
                           readInt(p, "lineType"), dashes);
    };
    return drawFrame(m_service, "DrawLableGraph", "draw graph success!", request, draw);
}

std::string cDrawingBoardApi::DrawLableImageApi(const std::string& request) {
    auto draw = [](ImageSdkFunctions& lib, const Json::Value& p) {
        const Box b = readBox(p);
        // The picture is handed over as the text it arrived as, with no decoding here.
        lib.DrawLableImage(readText(p, "imageData").c_str(), b.x, b.y, b.width, b.height, readInt(p, "rotate"),
                           readInt(p, "imageProcessingType"), toFloat(readDouble(p, "imageProcessingValue")));
    };
    return drawFrame(m_service, "DrawLableImage", "draw image success!", request, draw);
}

std::string cDrawingBoardApi::generateImagePreviewImageApi(const std::string& request, float printerDpi) {
    QV_LOG_INFO << "generateImagePreviewImageApi begin";
    ImageSdkFunctions* lib = m_service.imageSdkFunctions;
    if (!lib) return ApiReply::makeResult("generateImagePreviewImage", -1, kNotBound, -1);
    const Json::Value root = readRequest(request);
    // Read from the top level of the request, not from "parameter". It stays 8.0 when absent and
    // becomes -2.0 when it is not a number.
    double displayScale = 8.0;
    if (root.isObject()) drawJsonToDouble(root["displayScale"], &displayScale);
    ImageSdkStatus status{};
    // The record starts zeroed and the copy stops one byte short of its end, so the text is
    // terminated. It is what gets reported if the library writes no message of its own.
    std::strncpy(status.info, "No error!", sizeof(status.info) - 1);
    const std::string label = GenerateLableJsonApi();
    std::string preview;
    // A null result leaves the preview empty; otherwise the text is copied before the library
    // frees it.
    if (char* text = lib->generatePrintPreviewImage(label.c_str(), toFloat(displayScale), printerDpi, 0, &status)) {
        preview = text;
        lib->freeImageData(text);
    }
    status.info[sizeof(status.info) - 1] = '\0';  // the library's text is never read past the record
    Json::Value info(Json::objectValue);
    info["ImageData"] = preview;
    info["errorCode"] = status.code;
    info["errorInfo"] = ApiReply::toUtf8(status.info);
    // One line: the styled form without its line breaks and indentation (the texts inside are
    // escaped, so none of these characters is part of a value).
    std::string flat = ApiReply::styled(info);
    for (const char* layout : {"\r", "\n", "\t"}) PathText::replaceAll(flat, layout, "");
    QV_LOG_INFO << "generateImagePreviewImageApi end";
    // The status code alone decides between success and failure; an empty "ImageData" does not by
    // itself make the reply an error.
    if (status.code == 0) return ApiReply::makeResult("generateImagePreviewImage", 0, flat, 0);
    return ApiReply::makeResult("generateImagePreviewImage", -1, flat, status.code);
}
