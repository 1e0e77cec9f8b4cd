// Set-up, unit conversions, checks and version.
#include <mutex>
#include <string>

#include "ExportCall.h"
#include "Units.h"
#include "qvImageSdk.h"

namespace {

// Fonts are recorded for the text drawing that comes later; nothing reads them yet.
struct FontSettings {
    std::mutex mutex;
    std::string fontPath;
    std::string fontDir;
};

FontSettings& fonts() {
    static FontSettings settings;
    return settings;
}

constexpr int kNotServed = -3;

}  // namespace

extern "C" {

int mmToPixel(float mm, float dotsPerMm) { return Units::dots(mm, dotsPerMm); }

float pixelToMm(int pixels, float dotsPerMm) { return dotsPerMm > 0 ? static_cast<float>(pixels / double{dotsPerMm}) : 0.0f; }

float getDisplayMultiple(float labelWidthMm, int displayWidthPixels) {
    return labelWidthMm > 0 ? static_cast<float>(displayWidthPixels / double{labelWidthMm}) : 0.0f;
}

float mmToInch(float mm) { return static_cast<float>(mm / Units::kMmPerInch); }

float inchToMm(float inch) { return static_cast<float>(inch * Units::kMmPerInch); }

void initImageProcessing(const char* fontPath) {
    std::lock_guard<std::mutex> lock(fonts().mutex);
    fonts().fontPath = fontPath ? fontPath : "";
}

int initImageProcessingDefault(const char* fontPath, const char* fontDir, ImageSdkStatus* status) {
    {
        std::lock_guard<std::mutex> lock(fonts().mutex);
        fonts().fontPath = fontPath ? fontPath : "";
        fonts().fontDir = fontDir ? fontDir : "";
    }
    ExportCall::toStatus(status)(0, "No error!");
    return 0;
}

int findCharInFontFile(const char*, const char*) { return kNotServed; }

int barcodeFormatCheck(int, const char*) { return kNotServed; }

int qrcodeFormatCheck(int, const char*) { return kNotServed; }

char* getVersion(void) {
    return ExportCall::run(ExportCall::toCode(nullptr), static_cast<char*>(nullptr),
                           [] { return ExportCall::copyText("qvImageSdk stand-in 1.0"); });
}

void isLogInfo(bool enable) { ExportCall::logFailures = enable; }

}  // extern "C"
