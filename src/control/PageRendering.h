#pragma once
#include "standins/qvImageSdk/qvImageSdkApi.h"

// Turns a page's print data and rewritten job text into what the selected printer prints,
// through the image library's generatePrintData. Runs on the committing thread.
class PageRendering {
public:
    // For printers that print a 1-bit raster over their port: the page pixels become a raster
    // that the selected printer takes over with drawImage (its result is not used). False with
    // {6, ...} in the record when the library is not loaded or renders nothing. status is the
    // caller's record handed to the library (a local one when null).
    static bool renderPageRaster(const char* printData, const char* jobText, ImageSdkStatus* status);
    // For printers driven through the print spooler: the page pixels become a 32-bit bitmap
    // of opaque grey (PageBitmap) that the selected printer takes over with drawImageBitmap (its
    // result is not used; a bitmap it does not take is freed here). Failures as above.
    static bool renderPageBitmap(const char* printData, const char* jobText, ImageSdkStatus* status);
};
