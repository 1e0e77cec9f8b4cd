// Set-up, unit conversions, checks and version.
#include <string>

#include "CodeItem.h"
#include "ExportCall.h"
#include "FontSetup.h"
#include "Units.h"
#include "qvImageSdk.h"

namespace {

constexpr int kNotServed = -3;

}  // namespace

extern "C" {

// Passes its arguments on unchecked; any rounding or range rule is that of Units::dots.
int mmToPixel(float mm, float dotsPerMm) { return Units::dots(mm, dotsPerMm); }

// Divides in double and narrows once at the end. 400 pixels at 8 dots per mm give 50 mm; a density
// of zero, below zero or NaN gives 0.
float pixelToMm(int pixels, float dotsPerMm) { return dotsPerMm > 0 ? static_cast<float>(pixels / double{dotsPerMm}) : 0.0f; }

// Display pixels per millimetre of label: 600 pixels for 50 mm give 12. A width that is not above
// 0 gives 0.
float getDisplayMultiple(float labelWidthMm, int displayWidthPixels) {
    return labelWidthMm > 0 ? static_cast<float>(displayWidthPixels / double{labelWidthMm}) : 0.0f;
}

float mmToInch(float mm) { return static_cast<float>(mm / Units::kMmPerInch); }

float inchToMm(float inch) { return static_cast<float>(inch * Units::kMmPerInch); }

void initImageProcessing(const char* fontPath) {
    // There is no status to fill and the result is dropped, so callers who must know whether
    // set-up worked need initImageProcessingDefault.
    ExportCall::run(ExportCall::toCode(nullptr), 0, [&] {
        FontSetup::init(fontPath ? fontPath : "", "");
        return 0;
    });
}

int initImageProcessingDefault(const char* fontPath, const char* fontDir, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), -1, [&] {
        // Null becomes empty text first, because building a std::string from a null pointer is
        // undefined.
        FontSetup::init(fontPath ? fontPath : "", fontDir ? fontDir : "");
        return 0;
    });
}

// Ignores both arguments and returns the same code for each call.
int findCharInFontFile(const char*, const char*) { return kNotServed; }

// Null text is checked as empty text.
int barcodeFormatCheck(int codeType, const char* text) {
    return ExportCall::run(ExportCall::toCode(nullptr), -1,
                           [&] { return CodeItem::barcodeFormatCheck(codeType, text ? text : ""); });
}

int qrcodeFormatCheck(int codeType, const char* text) {
    return ExportCall::run(ExportCall::toCode(nullptr), -1,
                           [&] { return CodeItem::qrcodeFormatCheck(codeType, text ? text : ""); });
}

char* getVersion(void) {
    return ExportCall::run(ExportCall::toCode(nullptr), static_cast<char*>(nullptr),
                           [] { return ExportCall::copyText("qvImageSdk stand-in 1.0"); });
}

void isLogInfo(bool enable) { ExportCall::logFailures = enable; }

}  // extern "C"
