// The exports: each runs under one process-wide recursive lock and forwards to the engine.
#include <cstring>
#include <mutex>

#include "CTolvprint.h"
#include "ExportLock.h"
#include "ImageLimits.h"
#include "Tolvprint.h"
#include "platform/graphics/CairoImport.h"
#include "platform/graphics/GraphicsError.h"

using tolv::CTolvprint;
using namespace tolv;

namespace tolv {

// The static is built on the first call, which the language keeps to one thread, so code that runs
// before main can already use it. Later calls return the same object. Being recursive, it lets a
// thread that holds it enter again, as long as it unlocks once for each lock.
std::recursive_mutex& engineLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace tolv

namespace {

// Bitmap handles of the public header as pictures; false for a null or impossible bitmap.
bool pictureOfBitmap(const TvkBitmap* bitmap, bool useAlpha, platform::graphics::Picture& out) {
    // The dimensions are tested before anything is computed from them, so the casts to size_t
    // further down never see a negative number.
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0) return false;
    // A stride of zero or less means tightly packed rows: width 3 gives 12 bytes. The product is
    // taken in 64 bits because width * 4 would overflow an int from 536870912 pixels up.
    const int64_t stride = bitmap->stride > 0 ? bitmap->stride : static_cast<int64_t>(bitmap->width) * 4;
    // A row has to hold its pixels and end on a whole 32-bit pixel: for width 3, strides 12 and 16
    // pass, 8 is too short and 14 is not divisible by 4.
    if (stride < static_cast<int64_t>(bitmap->width) * 4 || stride % 4 != 0) return false;
    // Has to come before the resize, so that a refused size costs no allocation.
    if (!pictureSizeAllowed(bitmap->width, bitmap->height)) return false;
    out.width = bitmap->width;
    out.height = bitmap->height;
    out.argb.resize(static_cast<size_t>(bitmap->width) * bitmap->height);
    for (int y = 0; y < bitmap->height; ++y) {
        // stride / 4 turns bytes into pixels. With width 3 and stride 16, row 2 starts at pixel 8
        // of the source but lands at index 6 of argb, which has no padding.
        const uint32_t* row = bitmap->pixels + static_cast<size_t>(y) * static_cast<size_t>(stride / 4);
        for (int x = 0; x < bitmap->width; ++x)
            out.argb[static_cast<size_t>(y) * bitmap->width + x] = useAlpha ? row[x] : (row[x] | 0xFF000000u);
    }
    return true;
}

}  // namespace

extern "C" {

// Job and page
int TvkStartJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName) {
    return locked([&](CTolvprint& e) { return e.StartJob(width, height, thirdLength, orientation, unit, jobName); });
}
int TvkStartPage(void) { return locked([](CTolvprint& e) { return e.StartPage(); }); }
int TvkEndPage(void) { return locked([](CTolvprint& e) { return e.EndPage(); }); }
int TvkCommitJob(void) { return locked([](CTolvprint& e) { return e.CommitJob(); }); }
int TvkAbortJob(void) { return locked([](CTolvprint& e) { return e.AbortJob(); }); }
int TvkGetJobID(int* jobId) {
    return locked([&](CTolvprint& e) {
        // The int{} braces give the returns of the lambda one common type, which return type
        // deduction demands.
        if (!jobId) return int{kBadArgument};
        *jobId = e.jobId;
        return int{kOk};
    });
}
int TvkGetJobInfo(const char* printerName, int jobId, void* buffer) {
    return locked([&](CTolvprint& e) { return e.GetJobInfo(printerName, jobId, buffer); });
}
int TvkGetPageInfo(int* width, int* height, int* pageCount) {
    return locked([&](CTolvprint& e) {
        // Each pointer may be null and is then skipped, so a caller can ask for one value alone;
        // three nulls still give kOk. Reading all three under one lock keeps them from mixing two
        // states of the job.
        if (width) *width = e.settings.pageWidth;
        if (height) *height = e.settings.pageHeight;
        if (pageCount) *pageCount = e.pageCount;
        return int{kOk};
    });
}
int TvkGetPageImage(int index, int format, char* buffer) {
    return locked([&](CTolvprint& e) { return e.GetPageImage(index, format, buffer); });
}

// Images
int TvkDrawBitmap(const TvkBitmap* bitmap, const TvkPalette*, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        // A missing handle or a negative size gives kBadArgument, while a handle whose contents
        // make no picture gives kImageFailure below. A zero width or height goes on to the engine.
        if (!bitmap || width < 0 || height < 0) return int{kBadArgument};
        platform::graphics::Picture picture;
        // false forces the alpha byte to FF, so 0x00123456 is drawn as 0xFF123456; the palette
        // argument is not read.
        if (!pictureOfBitmap(bitmap, false, picture)) return int{kImageFailure};
        return e.DrawImageObject(picture, x, y, width, height, threshold);
    });
}
int TvkDrawIcon(const TvkBitmap* icon, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        if (!icon || width < 0 || height < 0) return int{kBadArgument};
        platform::graphics::Picture picture;
        // true keeps the alpha byte as given, so an icon's transparent pixels reach
        // DrawImageObject unchanged.
        if (!pictureOfBitmap(icon, true, picture)) return int{kImageFailure};
        return e.DrawImageObject(picture, x, y, width, height, threshold);
    });
}
int TvkDrawImage2(struct _cairo_surface* image, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        if (!image) return int{kBadArgument};
        platform::graphics::Picture picture;
        // Only GraphicsError becomes a result code here; another exception type would pass on to
        // locked. The picture is declared outside the try because the drawing call needs it
        // afterwards.
        try {
            picture = platform::graphics::CairoImport::pictureOf(image);
        } catch (const platform::graphics::GraphicsError&) {
            return int{kImageFailure};
        }
        return e.DrawImageObject(picture, x, y, width, height, threshold);
    });
}
int TvkDrawImage(const char* source, int x, int y, int width, int height, int threshold) {
    return locked([&](CTolvprint& e) { return e.DrawImageSource(source, x, y, width, height, threshold); });
}
int TvkDrawImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int x, int y,
                  int width, int height, int threshold) {
    return locked([&](CTolvprint& e) {
        return e.DrawImageData(data, length, format, sourceWidth, sourceStride, x, y, width, height, threshold);
    });
}

// Item settings
int TvkSetItemOrientation(int orientation) {
    return locked([&](CTolvprint& e) {
        const int turns = CTolvprint::quarterTurnsOf(orientation);
        // Has to precede the cast: a result of -1 would be stored as 65535 in the uint16_t.
        if (turns < 0) return int{kBadArgument};
        e.settings.itemOrientation = static_cast<uint16_t>(turns);
        return int{kOk};
    });
}
int TvkSetItemHorizontalAlignment(unsigned alignment) {
    return locked([&](CTolvprint& e) {
        // alignment is unsigned, so a caller's -1 arrives as 4294967295 and this one test catches
        // it too. It also comes before the cast, which would turn 256 into 0.
        if (alignment > 2) return int{kBadArgument};
        e.settings.horizontalAlignment = static_cast<uint8_t>(alignment);
        return int{kOk};
    });
}
int TvkSetItemVerticalAlignment(unsigned alignment) {
    return locked([&](CTolvprint& e) {
        if (alignment > 2) return int{kBadArgument};
        e.settings.verticalAlignment = static_cast<uint8_t>(alignment);
        return int{kOk};
    });
}
int TvkGetItemOrientation(int* orientation) {
    // The number read back is the count of quarter turns that the setter stored, which need not be
    // the orientation value the caller passed in.
    return locked([&](CTolvprint& e) {
        if (!orientation) return int{kBadArgument};
        *orientation = e.settings.itemOrientation;
        return int{kOk};
    });
}
int TvkGetItemHorizontalAlignment(int* alignment) {
    return locked([&](CTolvprint& e) {
        if (!alignment) return int{kBadArgument};
        *alignment = e.settings.horizontalAlignment;
        return int{kOk};
    });
}
int TvkGetItemVerticalAlignment(int* alignment) {
    return locked([&](CTolvprint& e) {
        if (!alignment) return int{kBadArgument};
        *alignment = e.settings.verticalAlignment;
        return int{kOk};
    });
}

// Printer
int TvkOpenPrinter(const char* printerName) {
    return locked([&](CTolvprint& e) { return e.OpenPrinter(printerName); });
}
int TvkClosePrinter(void) { return locked([](CTolvprint& e) { return e.ClosePrinter(); }); }
int TvkIsPrinterOpened(void) {
    // An empty printerName is the mark for no open printer, so this reads the engine's own state
    // and does not query the device.
    return locked([](CTolvprint& e) { return e.printerName.empty() ? int{kNoPrinter} : int{kOk}; });
}
int TvkIsPrinterOnline(void) { return locked([](CTolvprint& e) { return e.IsPrinterOnline(); }); }
int TvkGetPrinterName(char* buffer) {
    return locked([&](CTolvprint& e) {
        if (!buffer) return int{kBadArgument};
        if (e.printerName.empty()) return int{kNoPrinter};
        std::memcpy(buffer, e.printerName.c_str(), e.printerName.size() + 1);
        return int{kOk};
    });
}
int TvkGetParam(int id, int* value) { return locked([&](CTolvprint& e) { return e.GetParam(id, value); }); }
int TvkSetParam(int id, int value) { return locked([&](CTolvprint& e) { return e.SetParam(id, value); }); }
int TvkShowProperty(const char* printerName, int preferences) {
    return locked([&](CTolvprint& e) { return e.ShowProperty(printerName, preferences); });
}
int TvkGetPrinters(char* buffer, int size, int onlySupported) {
    return locked([&](CTolvprint& e) { return e.GetPrinters(buffer, size, onlySupported != 0); });
}
int TvkGetAllPrinters(char* buffer, int size) { return TvkGetPrinters(buffer, size, 0); }
int TvkGetSupportedPrinters(char* buffer, int size) { return TvkGetPrinters(buffer, size, 1); }

// Raw printing
int TvkPrintRawData(const void* data, int length, int copies, const char* docName) {
    return locked([&](CTolvprint& e) { return e.PrintRawData(data, length, copies, docName); });
}
int TvkPrintPackage(const void* data, int length, int width, int copies, const char* docName) {
    return locked([&](CTolvprint& e) { return e.PrintPackage(data, length, width, copies, docName); });
}
int TvkPrintImageD(const void* data, int length, int format, int sourceWidth, int sourceStride, int width, int height,
                   int unit, int threshold, int orientation, int copies, const char* docName) {
    return locked([&](CTolvprint& e) {
        // The long run of int arguments has to keep this order, since the compiler cannot notice
        // two swapped ones.
        return e.PrintImageData(data, length, format, sourceWidth, sourceStride, width, height, unit, threshold,
                                orientation, copies, docName);
    });
}

}  // extern "C"
