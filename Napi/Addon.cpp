// The Node add-on "addon": 23 JavaScript functions over the image library. Arguments are read by
// position and converted before any library call; a missing or wrong one throws Node's error
// for the failed conversion. A function whose library function is not bound throws an Error
// naming it instead of calling through a null pointer.
#include <napi.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Napi/ImageLibrary.h"
#include "Napi/PathDecode.h"
#include "Napi/ImageResultJson.h"
#include "platform/Console.h"
#include "src/printer/Base64.h"

namespace {

using Info = const Napi::CallbackInfo&;

// Node's number is a double and is narrowed here to single precision. An index past the arguments
// given reads as undefined, so a missing argument fails in the same conversion as a wrong one.
float floatArg(Info info, size_t i) { return info[i].As<Napi::Number>().FloatValue(); }

// Reads the argument as a double first, because a direct 32-bit conversion would wrap or cut the
// value before it could be checked.
int32_t int32Arg(Info info, size_t i) {
    // 2147483647 passes, 2147483648 fails the range test and 1.5 fails because its truncation is
    // 1. NaN is refused too, since it is unequal to itself, and the infinities fall outside the
    // range.
    const double v = info[i].As<Napi::Number>().DoubleValue();
    // A fraction or a value beyond 32 bits would reach the library as another number.
    if (std::trunc(v) != v || v < INT32_MIN || v > INT32_MAX)
        throw Napi::TypeError::New(info.Env(), "A 32-bit integer was expected");
    return static_cast<int32_t>(v);
}

std::string stringArg(Info info, size_t i) { return info[i].As<Napi::String>().Utf8Value(); }

bool boolArg(Info info, size_t i) { return info[i].As<Napi::Boolean>().Value(); }

// The library function, or an Error naming it when it was not bound.
template <class Fn>
Fn* bound(Info info, Fn* fn, const char* name) {
    // The test comes before the call, so an unbound mmToPixel reaches JavaScript as "mmToPixel:
    // the image library function is not loaded".
    if (!fn) throw Napi::Error::New(info.Env(), std::string(name) + ": the image library function is not loaded");
    return fn;
}
// The name is used twice, as the field of the function table and as the text of the error, so the
// two cannot drift apart.
#define LIBRARY_FUNCTION(info, name) bound(info, ImageLibrary::functions().name, #name)

// The library's text, released to the library; a null result is an empty text.
std::string takeText(Info info, char* text) {
    // A null result owns no memory, so nothing is released for it.
    if (!text) return {};
    // The copy has to be made before freeImageData ends the life of the text. It runs up to the
    // first zero byte, so this suits texts and not raw image bytes.
    std::string copy(text);
    LIBRARY_FUNCTION(info, freeImageData)(text);
    return copy;
}

// Prepares the status handed to the library. The braces clear the whole struct and the copy leaves
// its last byte alone, so info stays terminated. A call that does not touch the status is reported
// with the cleared code.
ImageSdkStatus freshStatus() {
    ImageSdkStatus status{};
    std::strncpy(status.info, "No error!", sizeof status.info - 1);
    return status;
}

Napi::Value hello(Info info) { return Napi::String::New(info.Env(), "hello harvex ADK"); }

// A fixed text of the add-on itself. The library is not asked, so this answers even when nothing
// was loaded.
Napi::Value getVersion(Info info) {
    return Napi::String::New(info.Env(), "Current version: qvImageSdk_2.0.10_beta1");
}

Napi::Value mmToPixel(Info info) {
    // The arguments are converted before the function is looked up, so a wrong argument throws its
    // conversion error even when the library is absent. The other wrappers keep the same order.
    const float mm = floatArg(info, 0), dotsPerMm = floatArg(info, 1);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, mmToPixel)(mm, dotsPerMm));
}

Napi::Value pixelToMm(Info info) {
    const int32_t pixels = int32Arg(info, 0);
    const float dotsPerMm = floatArg(info, 1);
    // The library's float is widened to a double, so 0.1f shows in JavaScript as
    // 0.10000000149011612.
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, pixelToMm)(pixels, dotsPerMm));
}

Napi::Value getDisplayMultiple(Info info) {
    const float widthMm = floatArg(info, 0);
    // The display width must be a whole number, while the width in millimetres may have a
    // fraction.
    const int32_t displayWidth = int32Arg(info, 1);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, getDisplayMultiple)(widthMm, displayWidth));
}

Napi::Value mmToInch(Info info) {
    const float mm = floatArg(info, 0);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, mmToInch)(mm));
}

Napi::Value inchToMm(Info info) {
    const float inch = floatArg(info, 0);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, inchToMm)(inch));
}

Napi::Value initImageProcessing(Info info) {
    const std::string fontPath = stringArg(info, 0);
    // Looked up before the path is printed, so an unbound function throws without leaving a
    // console line.
    auto* fn = LIBRARY_FUNCTION(info, initImageProcessing);
    platform::Console::line(fontPath);
    // The path goes on exactly as JavaScript gave it. Only initImageProcessingDefault decodes
    // percent escapes.
    fn(fontPath.c_str());
    return info.Env().Undefined();
}

// Turns the empty result of percentDecodeToOem into a RangeError, so callers receive either a
// whole path or an exception. The limit counts decoded bytes, so "%41" takes up one of them and
// not three.
std::string decodedPath(Info info, const std::string& text) {
    auto decoded = percentDecodeToOem(text);
    if (!decoded)
        throw Napi::RangeError::New(info.Env(), "path longer than " + std::to_string(kMaxDecodedPathBytes) +
                                                    " bytes once decoded");
    return *decoded;
}

Napi::Value initImageProcessingDefault(Info info) {
    const std::string font = stringArg(info, 0), fallback = stringArg(info, 1);
    auto* fn = LIBRARY_FUNCTION(info, initImageProcessingDefault);
    // Both paths are decoded before either is printed, so one that is too long stops the call with
    // no console output and no library call.
    const std::string decodedFont = decodedPath(info, font), decodedDefault = decodedPath(info, fallback);
    platform::Console::line("decodeFont:" + decodedFont);
    platform::Console::line("decodeDefault:" + decodedDefault);
    ImageSdkStatus status = freshStatus();
    fn(decodedFont.c_str(), decodedDefault.c_str(), &status);
    // JavaScript gets the code from the status, and the function's own return value is not used.
    return Napi::Number::New(info.Env(), status.code);
}

Napi::Value generatePrintPreviewImage(Info info) {
    const std::string json = stringArg(info, 0);
    const float scale = floatArg(info, 1), dotsPerMm = floatArg(info, 2);
    const int32_t option = int32Arg(info, 3);
    auto* fn = LIBRARY_FUNCTION(info, generatePrintPreviewImage);
    ImageSdkStatus status = freshStatus();
    // The library fills the status while this statement runs. The code is read only in the next
    // statement, once the call and the release of the text are done.
    const std::string base64 = takeText(info, fn(json.c_str(), scale, dotsPerMm, option, &status));
    return Napi::String::New(info.Env(),
                             ImageResultJson().text("Base64", base64).integer("errorCode", status.code).str());
}

// The page's grey bytes (width x height, as the printer library reads them) go out as Base64.
Napi::Value generatePrintData(Info info) {
    const std::string printData = stringArg(info, 0), jobParameters = stringArg(info, 1);
    auto* fn = LIBRARY_FUNCTION(info, generatePrintData);
    // Fetched before the page is made: if the release function is missing, the error is thrown
    // while there is no page that would be left unreleased.
    auto* release = LIBRARY_FUNCTION(info, freeImageData);
    int width = 0, height = 0;
    ImageSdkStatus status = freshStatus();
    unsigned char* page = fn(printData.c_str(), jobParameters.c_str(), &width, &height, &status);
    std::string data;
    if (page) {
        // Both sizes must be positive, since a negative one would become a huge count as size_t.
        // Each is widened before the multiplication, so the product is not limited to an int. A
        // page of 2 x 3 gives 6 bytes, zeros included, because the length does not depend on a
        // terminator.
        if (width > 0 && height > 0) data = encodeBase64Line(page, size_t(width) * size_t(height));
        // The page is given back even when its sizes were unusable and nothing was encoded.
        release(page);
    }
    // A null page still yields a full object: data is empty, and the error code tells the caller
    // why.
    return Napi::String::New(info.Env(), ImageResultJson()
                                                  .text("data", data)
                                                  .integer("width", width)
                                                  .integer("height", height)
                                                  .integer("errorCode", status.code)
                                                  .str());
}

// Shared by both preview templates so that their results have the same keys in the same order.
std::string boxResult(const std::string& base64, float w, float h, float x, float y, int error) {
    return ImageResultJson().text("Base64", base64).real("width", w).real("height", h).real("x", x).real("y", y)
        .integer("errorCode", error).str();
}

// Text, time, serial number and table previews: (json, display scale, dots per millimetre).
template <ItemPreviewFn* ImageSdkFunctions::*Member, const char* Name>
Napi::Value itemPreview(Info info) {
    const std::string json = stringArg(info, 0);
    const float scale = floatArg(info, 1), dotsPerMm = floatArg(info, 2);
    // Member selects the field of the function table at compile time, so one body serves each
    // function of this signature. The macro cannot be used here because the name is a template
    // argument.
    auto* fn = bound(info, ImageLibrary::functions().*Member, Name);
    // Starting from zero gives defined numbers in the result even if the library returns without
    // setting them.
    float w = 0, h = 0, x = 0, y = 0;
    int error = 0;
    const std::string base64 = takeText(info, fn(json.c_str(), scale, dotsPerMm, &w, &h, &x, &y, &error));
    return Napi::String::New(info.Env(), boxResult(base64, w, h, x, y, error));
}

// QR code, line, graph and image previews: (json, display scale).
template <ShapePreviewFn* ImageSdkFunctions::*Member, const char* Name>
Napi::Value shapePreview(Info info) {
    const std::string json = stringArg(info, 0);
    const float scale = floatArg(info, 1);
    // Same scheme as itemPreview, but these library functions take no dots per millimetre, so a
    // third argument from JavaScript would be ignored.
    auto* fn = bound(info, ImageLibrary::functions().*Member, Name);
    float w = 0, h = 0, x = 0, y = 0;
    int error = 0;
    const std::string base64 = takeText(info, fn(json.c_str(), scale, &w, &h, &x, &y, &error));
    return Napi::String::New(info.Env(), boxResult(base64, w, h, x, y, error));
}

Napi::Value generateBarcodePreviewImage(Info info) {
    const std::string json = stringArg(info, 0);
    const float scale = floatArg(info, 1);
    auto* fn = LIBRARY_FUNCTION(info, generateBarcodePreviewImage);
    // The extra font size comes before the box in the library's parameter list, which is why this
    // function fits neither template.
    float fontSize = 0, w = 0, h = 0, x = 0, y = 0;
    int error = 0;
    const std::string base64 = takeText(info, fn(json.c_str(), scale, &fontSize, &w, &h, &x, &y, &error));
    return Napi::String::New(info.Env(), ImageResultJson()
                                             .text("Base64", base64)
                                             .real("efontSize", fontSize)
                                             .real("width", w)
                                             .real("height", h)
                                             .real("x", x)
                                             .real("y", y)
                                             .integer("errorCode", error)
                                             .str());
}

Napi::Value barcodeFormatCheck(Info info) {
    // The type comes first and the text second, and the library's number is returned unchanged,
    // negative values included.
    const int32_t type = int32Arg(info, 0);
    const std::string text = stringArg(info, 1);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, barcodeFormatCheck)(type, text.c_str()));
}

Napi::Value qrcodeFormatCheck(Info info) {
    const int32_t type = int32Arg(info, 0);
    const std::string text = stringArg(info, 1);
    return Napi::Number::New(info.Env(), LIBRARY_FUNCTION(info, qrcodeFormatCheck)(type, text.c_str()));
}

Napi::Value isLogInfo(Info info) {
    // Only a real boolean is accepted: 1 or "true" throws, as no truthiness conversion is made.
    const bool enable = boolArg(info, 0);
    LIBRARY_FUNCTION(info, isLogInfo)(enable);
    return info.Env().Undefined();
}

// These names are arrays because a string literal cannot be a template argument. Each one serves
// both the export table and the error of an unbound function.
constexpr char kText[] = "generateTextPreviewImage";
constexpr char kTime[] = "generateTimePreviewImage";
constexpr char kSerial[] = "generateSerialNumberPreviewImage";
constexpr char kTable[] = "generateTablePreviewImage";
constexpr char kQrCode[] = "generateQrCodePreviewImage";
constexpr char kLine[] = "generateLinePreviewImage";
constexpr char kGraph[] = "generateGraphPreviewImage";
constexpr char kImage[] = "generateImagePreviewImage";

// Pairs a JavaScript name with its wrapper. The name becomes the property on the exports and also
// the function's own name.
struct Export {
    const char* name;
    Napi::Value (*fn)(Info);
};

// The module's functions, in the order they are set on its exports.
const Export kExports[] = {
    {"Hello", hello},
    {"mmToPixel", mmToPixel},
    {"pixelToMm", pixelToMm},
    {"getDisplayMultiple", getDisplayMultiple},
    {"mmToInch", mmToInch},
    {"inchToMm", inchToMm},
    {"initImageProcessing", initImageProcessing},
    {"initImageProcessingDefault", initImageProcessingDefault},
    {"generatePrintPreviewImage", generatePrintPreviewImage},
    {"generatePrintData", generatePrintData},
    {kText, itemPreview<&ImageSdkFunctions::generateTextPreviewImage, kText>},
    {kTime, itemPreview<&ImageSdkFunctions::generateTimePreviewImage, kTime>},
    {kSerial, itemPreview<&ImageSdkFunctions::generateSerialNumberPreviewImage, kSerial>},
    {kTable, itemPreview<&ImageSdkFunctions::generateTablePreviewImage, kTable>},
    {"generateBarcodePreviewImage", generateBarcodePreviewImage},
    {kQrCode, shapePreview<&ImageSdkFunctions::generateQrCodePreviewImage, kQrCode>},
    {kLine, shapePreview<&ImageSdkFunctions::generateLinePreviewImage, kLine>},
    {kGraph, shapePreview<&ImageSdkFunctions::generateGraphPreviewImage, kGraph>},
    {kImage, shapePreview<&ImageSdkFunctions::generateImagePreviewImage, kImage>},
    {"barcodeFormatCheck", barcodeFormatCheck},
    {"qrcodeFormatCheck", qrcodeFormatCheck},
    {"isLogInfo", isLogInfo},
    {"getVersion", getVersion},
};

Napi::Object initAddon(Napi::Env env, Napi::Object exports) {
    // Loading reports no result here, so a failure does not stop the add-on from registering. The
    // functions are still exported and throw when they are called.
    ImageLibrary::loadImageLibrary();
    // The hook needs no captured state, because the function table is static.
    env.AddCleanupHook([] { ImageLibrary::unloadImageLibrary(); });
    for (const Export& e : kExports) exports.Set(e.name, Napi::Function::New(env, e.fn, e.name));
    return exports;
}

}  // namespace

// Makes initAddon the function Node runs when it loads the module.
NODE_API_MODULE(addon, initAddon)
