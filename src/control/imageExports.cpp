// Image library exports: the library's own binding and its font set-up.
#include "src/control/ImageLibrary.h"
#include "src/control/qvPrinterSdk.h"

extern "C" {

bool initImage(void) { return ImageLibrary::init(); }

void uninitImage(void) { ImageLibrary::uninit(); }

bool initImageProcessing(const char* fontFamilyPath, const char* defaultFontDir, ImageSdkStatus* status) {
    ImageLibrary::initProcessing(fontFamilyPath, defaultFontDir, status);
    return true;
}

}  // extern "C"
