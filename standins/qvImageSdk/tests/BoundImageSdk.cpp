/*
 * Binds the library on first use and renders pages through that one binding for the tests.
 * renderPage copies the pixels out and gives the buffer back at once, and jobText builds the job
 * parameters it takes. A failed bind throws, so no test goes on with null function pointers.
 */
#include "BoundImageSdk.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

std::string outputFolder() {
    const char* dir = std::getenv("QV_BIN_DIR");
    return dir ? dir : ".";
}

ImageSdkFunctions& imageSdk() {
    // A throw leaves the static uninitialised, so the next call tries the bind again.
    static ImageSdkFunctions* record = [] {
        auto* r = new ImageSdkFunctions;
        if (!bindImageSdk(*r, outputFolder() + "/qvImageSdk.dll"))
            throw std::runtime_error("cannot bind the image library: " + r->module.error());
        return r;
    }();
    return *record;
}

RenderedPage renderPage(const std::string& printData, const std::string& jobParameters) {
    RenderedPage page;
    page.status.code = 0;
    std::strcpy(page.status.info, "No error!");
    page.raw = imageSdk().generatePrintData(printData.c_str(), jobParameters.c_str(), &page.width, &page.height,
                                            &page.status);
    if (page.raw) {
        page.pixels.assign(page.raw, page.raw + static_cast<size_t>(page.width) * page.height);
        // page.raw keeps its old address to tell success from failure; its bytes must not be read
        // after this.
        imageSdk().freeImageData(page.raw);
    }
    return page;
}

std::string jobText(double widthMm, double heightMm, double dotsPerMm, int orientation, const std::string& margin,
                    const std::string& crop) {
    std::ostringstream s;
    s << R"({"printerImageProcessingInfo":{"width":)" << widthMm << R"(,"height":)" << heightMm
      << R"(,"printMultiple":)" << dotsPerMm << R"(,"orientation":)" << orientation << R"(,"margin":)" << margin
      << R"(,"imageCrop":)" << crop << R"(,"printDataType":1,"printQuantity":1,"epc":""}})";
    return s.str();
}
