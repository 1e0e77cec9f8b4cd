#include "src/control/PageRendering.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "src/control/ImageLibrary.h"
#include "src/control/LastError.h"
#include "src/control/PrinterSelection.h"
#include "src/printer/MonoBitmap.h"
#include "src/printer/cPrinter.h"
#include "src/printer/wyPrinter/PageBitmap.h"
#include "unit/log/Log.h"

namespace {

constexpr const char* kImageError = "imageSdk error or image error";

bool imageFailure() {
    LastError::set(false, 6, kImageError);
    return false;
}

using Pixels = std::unique_ptr<unsigned char, FreeImageDataFn*>;

// The page's pixels (one grey byte each) from the image library; null with the record set when
// the library is not loaded or renders no page. logStatus: log what the library reported.
Pixels generatePage(const char* printData, const char* jobText, ImageSdkStatus* status, bool logStatus, int& width,
                    int& height) {
    ImageSdkFunctions* lib = ImageLibrary::forRendering();
    if (!lib) {
        // No library, a binding that stopped before these names, or after uninitImage.
        QV_LOG_ERROR << "qvImageSdk not loaded";
        LastError::set(false, 6, "qvImageSdk not loaded!");
        return Pixels(nullptr, nullptr);
    }
    ImageSdkStatus own{0, "No error!"};
    if (!status) status = &own;
    width = height = 0;
    Pixels pixels(lib->generatePrintData(printData, jobText, &width, &height, status), lib->freeImageData);
    if (logStatus) {
        QV_LOG_INFO << "generatePrintData-->error:" << status->code << " info:"
                    << std::string(status->info, strnlen(status->info, sizeof status->info));
    }
    if (!pixels) {
        QV_LOG_ERROR << "pImageData is null";
        imageFailure();
        return Pixels(nullptr, nullptr);
    }
    // What is built from the page takes its size from these two numbers: a page without rows or
    // dots has none.
    if (width <= 0 || height <= 0) {
        QV_LOG_ERROR << "page size " << width << "x" << height;
        imageFailure();
        return Pixels(nullptr, nullptr);
    }
    return pixels;
}

// The selected printer; null with the record set when there is none.
std::shared_ptr<cPrinter> selectedPrinter() {
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) LastError::set(false, 23, "select printer connect first!");
    return printer;
}

}  // namespace

bool PageRendering::renderPageRaster(const char* printData, const char* jobText, ImageSdkStatus* status) {
    try {
        int width = 0, height = 0;
        Pixels pixels = generatePage(printData, jobText, status, true, width, height);
        if (!pixels) return false;
        unsigned char* raster = imageToMonoBitmap(pixels.get(), width, height);
        pixels.reset();
        if (!raster) return imageFailure();
        std::shared_ptr<cPrinter> printer = selectedPrinter();
        if (!printer) {
            std::free(raster);
            return false;
        }
        printer->drawImage(raster, height, width);  // the printer owns the raster from here on
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        return imageFailure();
    }
}

bool PageRendering::renderPageBitmap(const char* printData, const char* jobText, ImageSdkStatus* status) {
    try {
        int width = 0, height = 0;
        Pixels pixels = generatePage(printData, jobText, status, false, width, height);
        if (!pixels) return false;
        std::unique_ptr<PageBitmap> bitmap = PageBitmap::fromGrey(pixels.get(), width, height);
        pixels.reset();
        std::shared_ptr<cPrinter> printer = selectedPrinter();
        if (!printer) return false;
        // The printer takes the page over by clearing the pointer; one it refuses is freed here.
        PageBitmap* handle = bitmap.release();
        printer->drawImageBitmap(&handle, height, width);
        delete handle;
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        return imageFailure();
    }
}
