// A scripted image library for the add-on's tests: the 47 names of the real one with canned
// results. SCRIPTED_IMAGE_DIR names a folder: its file "text" is the text every generating
// function returns (any bytes), "status" the error code it reports; every call appends its
// name and arguments to "calls.log" there. Built once whole and once without the name given in
// SCRIPTED_OMIT (a compile definition).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "standins/qvImageSdk/qvImageSdkApi.h"

// C linkage keeps the plain names that a lookup by name needs, and the visibility attribute
// exports them even in a build that hides symbols by default.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The environment is read again at each use, so a test can switch folders between calls. Without
// the variable the current directory is used.
std::string folder() {
    const char* dir = std::getenv("SCRIPTED_IMAGE_DIR");
    return dir ? dir : ".";
}

// Binary mode keeps the bytes as they are. The fallback applies only when the file cannot be
// opened, so an empty file gives an empty text.
std::string readFile(const char* name, const std::string& fallback) {
    std::ifstream in(folder() + "/" + name, std::ios::binary);
    if (!in) return fallback;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing file means 0, and so does one that does not begin with a number. It is read at each
// call, so the code can change while the library stays loaded.
int statusCode() { return std::atoi(readFile("status", "0").c_str()); }

// The stream is a temporary that closes at the end of the statement, so the line is in the file
// before the calling function goes on. Append mode keeps the earlier calls.
void record(const std::string& line) {
    std::ofstream(folder() + "/calls.log", std::ios::app) << line << "\n";
}

// Ends the recursion of the overload below. Values take the stream's default form, so 8.0f is
// logged as "8" and true as "1".
template <class T>
std::string args(const T& v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
// Joins the first value and the rest with a blank: args(10, 2.5f) gives "10 2.5".
template <class T, class... R>
std::string args(const T& v, const R&... rest) {
    return args(v) + " " + args(rest...);
}

// The memory comes from malloc because freeImageData releases it with free. One byte more than the
// text is copied for the terminator. A zero byte inside the file would end the text for a reader
// such as takeText.
char* cannedText() {
    const std::string text = readFile("text", "canned");
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Accepts a null status. Otherwise it writes the scripted code and a matching text, which snprintf
// cuts to the field and terminates.
void setStatus(ImageSdkStatus* status) {
    if (!status) return;
    status->code = statusCode();
    std::snprintf(status->info, sizeof status->info, "scripted %d", status->code);
}

// The four numbers differ, so a mix-up of width, height, x and y shows in the result. They are
// exact in binary, so "%f" prints 12.500000, 7.250000, 1.500000 and -2.000000.
void boxOut(float* w, float* h, float* x, float* y, int* error) {
    *w = 12.5f;
    *h = 7.25f;
    *x = 1.5f;
    *y = -2.0f;
    *error = statusCode();
}

}  // namespace

// Defines a function that logs its name without arguments and returns the empty value of its type:
// null for a pointer, 0 for an int.
#define UNUSED_EXPORT(name, ret, ...)                  \
    EXPORT ret name(__VA_ARGS__) {                     \
        record(#name);                                 \
        return {};                                     \
    }

// Functions the add-on binds but never calls.
UNUSED_EXPORT(thresholdImageTransfer, char*, const char*, int, ImageSdkStatus*)
UNUSED_EXPORT(thresholdImageProcess, unsigned char*, const unsigned char*, int, int, int, ImageSdkStatus*)
UNUSED_EXPORT(thresholdImageData, unsigned char*, const char*, int, int*, int*, ImageSdkStatus*)
UNUSED_EXPORT(getImageSize, int, const char*, int*, int*)
UNUSED_EXPORT(getPrinterImageSize, int, float, float, float, int*, int*)
UNUSED_EXPORT(gradientImageProcess, unsigned char*, const unsigned char*, int, int, ImageSdkStatus*)
UNUSED_EXPORT(gradientImageTransfer, char*, const char*, ImageSdkStatus*)
UNUSED_EXPORT(gradientImageData, unsigned char*, const char*, int*, int*, ImageSdkStatus*)
UNUSED_EXPORT(imageDataProcess, unsigned char*, const unsigned char*, int, int, int, float, ImageSdkStatus*)
UNUSED_EXPORT(imageProcess, char*, const char*, int, float, ImageSdkStatus*)
UNUSED_EXPORT(imageCrop, unsigned char*, const unsigned char*, int, int, const int*, int*, int*, ImageSdkStatus*)
UNUSED_EXPORT(imageMarginPro, unsigned char*, const unsigned char*, int, int, const int*, ImageSdkStatus*)
UNUSED_EXPORT(drawBitmap, unsigned char*, const char*, int, int, int, int*, int*, ImageSdkStatus*)
#if !defined(SCRIPTED_OMIT_imageConvertToBitmapFile)
UNUSED_EXPORT(imageConvertToBitmapFile, int, const char*, const char*, ImageSdkStatus*)
#endif
UNUSED_EXPORT(imageDataConvertToBitmapFile, int, const unsigned char*, int, int, const char*, ImageSdkStatus*)
UNUSED_EXPORT(findCharInFontFile, int, const char*, const char*)
UNUSED_EXPORT(getVersion, char*, void)
UNUSED_EXPORT(InitDrawingBoard, int, float, float, int, const char*)
UNUSED_EXPORT(DrawLableText, int, float, float, float, float, const char*, const char*, float, int, int, int, int, float,
              float, const bool*)
UNUSED_EXPORT(DrawLableBarCode, int, float, float, float, float, int, const char*, float, int, float, int)
UNUSED_EXPORT(DrawLableQrCode, int, float, float, float, float, const char*, int, int)
UNUSED_EXPORT(DrawLableLine, int, float, float, float, float, int, int, const float*)
UNUSED_EXPORT(DrawLableGraph, int, float, float, float, float, int, int, float, float, int, const float*)
UNUSED_EXPORT(DrawLableImage, int, const char*, float, float, float, float, int, int, float)
UNUSED_EXPORT(GenerateLableJson, char*, int*)

EXPORT void freeImageData(void* data) {
    // The log line lets a test see that a result was released, and in which order relative to the
    // call that made it.
    record("freeImageData");
    std::free(data);
}

// The result is fixed whatever the arguments are. What the add-on passed is checked through the
// log.
EXPORT int mmToPixel(float mm, float dotsPerMm) {
    record("mmToPixel " + args(mm, dotsPerMm));
    return 42;
}
EXPORT float pixelToMm(int pixels, float dotsPerMm) {
    record("pixelToMm " + args(pixels, dotsPerMm));
    return 0.1f;  // arrives in single precision
}
EXPORT float getDisplayMultiple(float widthMm, int displayWidth) {
    record("getDisplayMultiple " + args(widthMm, displayWidth));
    return 2.5f;
}
EXPORT float mmToInch(float mm) {
    record("mmToInch " + args(mm));
    return 1.0f;
}
EXPORT float inchToMm(float inch) {
    record("inchToMm " + args(inch));
    return 25.4f;
}
// Logs the path as it arrives, which shows whether the add-on changed it.
EXPORT void initImageProcessing(const char* fontPath) { record(std::string("initImageProcessing ") + fontPath); }
EXPORT int initImageProcessingDefault(const char* fontPath, const char* fontDir, ImageSdkStatus* status) {
    // The status text is logged before setStatus overwrites it, so the log shows what the caller
    // had put there.
    record(std::string("initImageProcessingDefault ") + fontPath + "|" + fontDir + "|" + status->info);
    setStatus(status);
    // Returns 0 even when the status carries an error, so a test can tell which of the two the
    // add-on reports.
    return 0;
}
EXPORT char* generatePrintPreviewImage(const char* json, float scale, float dotsPerMm, int option,
                                       ImageSdkStatus* status) {
    // Logs the option last, in the order of the parameters.
    record("generatePrintPreviewImage " + args(json, scale, dotsPerMm, option));
    setStatus(status);
    return cannedText();
}
// Three rows of two grey bytes, one of them 0: no terminator anywhere the add-on may rely on.
EXPORT unsigned char* generatePrintData(const char* printData, const char* job, int* width, int* height,
                                        ImageSdkStatus* status) {
    record("generatePrintData " + args(printData, job));
    setStatus(status);
    *width = 2;
    *height = 3;
    // Exactly 2 * 3 bytes from malloc, to match the sizes reported and the free in freeImageData.
    auto* page = static_cast<unsigned char*>(std::malloc(6));
    // The zero in second place would cut the page to one byte if it were handled as text.
    const unsigned char bytes[6] = {255, 0, 'A', '"', 255, 7};
    std::memcpy(page, bytes, 6);
    return page;
}

// The macro argument becomes both the exported symbol and the start of the log line, so every
// preview can be told apart in the log although they return the same text and box.
#define ITEM_PREVIEW(name)                                                                                   \
    EXPORT char* name(const char* json, float scale, float dotsPerMm, float* w, float* h, float* x, float* y, \
                      int* error) {                                                                          \
        record(#name " " + args(json, scale, dotsPerMm));                                                    \
        boxOut(w, h, x, y, error);                                                                           \
        return cannedText();                                                                                 \
    }
// The same without dots per millimetre, so the log line holds only the JSON and the scale.
#define SHAPE_PREVIEW(name)                                                                           \
    EXPORT char* name(const char* json, float scale, float* w, float* h, float* x, float* y, int* error) { \
        record(#name " " + args(json, scale));                                                        \
        boxOut(w, h, x, y, error);                                                                    \
        return cannedText();                                                                          \
    }

// The line preview further down can be compiled out. The symbol is then absent, and a binding that
// stops at the first missing name ends there.
ITEM_PREVIEW(generateTextPreviewImage)
ITEM_PREVIEW(generateTimePreviewImage)
ITEM_PREVIEW(generateSerialNumberPreviewImage)
ITEM_PREVIEW(generateTablePreviewImage)
#if !defined(SCRIPTED_OMIT_generateLinePreviewImage)
SHAPE_PREVIEW(generateLinePreviewImage)
#endif
SHAPE_PREVIEW(generateQrCodePreviewImage)
SHAPE_PREVIEW(generateGraphPreviewImage)
SHAPE_PREVIEW(generateImagePreviewImage)

EXPORT char* generateBarcodePreviewImage(const char* json, float scale, float* fontSize, float* w, float* h, float* x,
                                         float* y, int* error) {
    // The output pointers are not logged, as their addresses would differ from run to run.
    record("generateBarcodePreviewImage " + args(json, scale));
    *fontSize = 3.75f;
    // The font size set above differs from the four box values, so it cannot be confused with them
    // in the result.
    boxOut(w, h, x, y, error);
    return cannedText();
}
EXPORT int barcodeFormatCheck(int type, const char* text) {
    record("barcodeFormatCheck " + args(type, text));
    // A negative result shows that the sign survives the way to JavaScript.
    return -1;
}
EXPORT int qrcodeFormatCheck(int type, const char* text) {
    record("qrcodeFormatCheck " + args(type, text));
    return 0;
}
// The stream writes the flag as 1 or 0.
EXPORT void isLogInfo(bool enable) { record("isLogInfo " + args(enable)); }
