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

}  // namespace

bool PageRendering::renderPageRaster(const char* printData, const char* jobText, ImageSdkStatus* status) {
    try {
        ImageSdkFunctions* lib = ImageLibrary::forRendering();
        if (!lib) {
            // No library, a binding that stopped before these names, or after uninitImage.
            QV_LOG_ERROR << "qvImageSdk not loaded";
            LastError::set(false, 6, "qvImageSdk not loaded!");
            return false;
        }
        ImageSdkStatus own{0, "No error!"};
        if (!status) status = &own;
        int width = 0, height = 0;
        std::unique_ptr<unsigned char, FreeImageDataFn*> pixels(
            lib->generatePrintData(printData, jobText, &width, &height, status), lib->freeImageData);
        QV_LOG_INFO << "generatePrintData-->error:" << status->code << " info:"
                    << std::string(status->info, strnlen(status->info, sizeof status->info));
        if (!pixels) {
            QV_LOG_ERROR << "pImageData is null";
            return imageFailure();
        }
        // The raster's size comes from these two numbers; a page without rows or dots has none.
        if (width <= 0 || height <= 0) {
            QV_LOG_ERROR << "page size " << width << "x" << height;
            return imageFailure();
        }
        unsigned char* raster = imageToMonoBitmap(pixels.get(), width, height);
        pixels.reset();
        if (!raster) return imageFailure();
        std::shared_ptr<cPrinter> printer = PrinterSelection::current();
        if (!printer) {
            std::free(raster);
            LastError::set(false, 23, "select printer connect first!");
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
        ImageSdkFunctions* lib = ImageLibrary::forRendering();
        if (!lib) {
            QV_LOG_ERROR << "qvImageSdk not loaded";
            LastError::set(false, 6, "qvImageSdk not loaded!");
            return false;
        }
        ImageSdkStatus own{0, "No error!"};
        if (!status) status = &own;
        int width = 0, height = 0;
        std::unique_ptr<unsigned char, FreeImageDataFn*> pixels(
            lib->generatePrintData(printData, jobText, &width, &height, status), lib->freeImageData);
        if (!pixels) {
            QV_LOG_ERROR << "pImageData is null";
            return imageFailure();
        }
        if (width <= 0 || height <= 0) {
            QV_LOG_ERROR << "page size " << width << "x" << height;
            return imageFailure();
        }
        std::unique_ptr<PageBitmap> bitmap = PageBitmap::fromGrey(pixels.get(), width, height);
        pixels.reset();
        std::shared_ptr<cPrinter> printer = PrinterSelection::current();
        if (!printer) {
            LastError::set(false, 23, "select printer connect first!");
            return false;
        }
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
