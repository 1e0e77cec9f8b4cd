// Raw bytes, page packages and pixel buffers printed as whole jobs.
#include <algorithm>
#include <new>

#include "CTolvprint.h"
#include "DataUrl.h"
#include "ImageBuffer.h"
#include "ImageFormatCode.h"
#include "PagePackage.h"

namespace tolv {

using platform::PrintSpooler;
using platform::graphics::Picture;

int CTolvprint::PrintRawData(const void* data, int length, int copies, const char* docName) {
    // Storage for the bytes when the input is base64 text. It must live until the spooler call,
    // because data may point into it by then.
    std::vector<uint8_t> decoded;
    if (!DataUrl::bytesOrBase64(data, length, decoded)) return kBadArgument;
    // A running job is committed before the raw bytes are sent. The printer name is checked here
    // just when no job is running.
    if (jobState != kNoJob) {
        CommitJob();
    } else if (printerName.empty()) {
        return kNoPrinter;
    }
    int id = 0;
    const int times = std::max(copies, 1);
    const PrintSpooler::Result result = PrintSpooler::printRaw(printerName, docName ? docName : "My Document",
                                                               static_cast<const uint8_t*>(data),
                                                               static_cast<size_t>(length), times, id);
    if (result != PrintSpooler::Result::Ok) return kSystemFailure;
    // Set after success alone, so a failed call keeps the earlier id. GetJobInfo with id 0 then
    // finds this raw job.
    jobId = id;
    // The content is not examined, so a copy counts as one page: 3 copies add 3.
    pageCount += times;
    return kOk;
}

// Prints `copies` pages of the picture as one job of the given page size; any failure aborts.
static int printPicturePages(CTolvprint& engine, const Picture& picture, int width, int height, int unit,
                             int orientation, int threshold, int copies, const char* docName) {
    // A job that did not start needs no abort, so this failure returns directly.
    if (const int result = engine.StartJob(width, height, -1, orientation, unit, docName)) return result;
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        int result = engine.BeginPage();
        if (result == kOk) result = engine.DrawImageObject(picture, 0, 0, width, height, threshold);
        if (result == kOk) result = engine.EndPage();
        if (result != kOk) {
            // Drops the copies already drawn as well, so a failure on the third page does not
            // leave a job of two. The code returned is that of the step that failed, not of the
            // abort.
            engine.AbortJob();
            return result;
        }
    }
    const int result = engine.CommitJob();
    if (result != kOk) engine.AbortJob();
    return result;
}

int CTolvprint::PrintPackage(const void* data, int length, int width, int copies, const char* docName) {
    std::vector<uint8_t> decoded;
    if (!DataUrl::bytesOrBase64(data, length, decoded)) return kBadArgument;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (printerKind >= 5) {
        std::vector<uint8_t> commands;
        // Success guarantees at least one command, so the length passed on is above 0 and the
        // commands are taken as bytes, not as base64 text.
        if (!PagePackage::decodePagePackage(bytes, static_cast<size_t>(length), width, commands))
            return kImageFailure;
        return PrintRawData(commands.data(), static_cast<int>(commands.size()), copies, docName);
    }
    Picture picture;
    if (!ImageBuffer::decodeImageBuffer(bytes, length, kPagePackage, width, 0, picture)) return kImageFailure;
    // The page is as large as the picture in dots (unit 0), so nothing is scaled; threshold 0
    // takes the job's default.
    return printPicturePages(*this, picture, picture.width, picture.height, 0, 0, 0, copies, docName);
}

int CTolvprint::PrintImageData(const void* data, int length, int format, int sourceWidth, int sourceStride,
                               int width, int height, int unit, int threshold, int orientation, int copies,
                               const char* docName) {
    if (format == kRawBytes) return PrintRawData(data, length, copies, docName);
    // The package can go to the printer untouched if the page is neither turned nor resized. A
    // sourceWidth of 400 qualifies with no width given, or with one that maps to exactly 400 dots;
    // other cases are decoded and drawn.
    if (format == kPagePackage && printerKind >= 5 && orientation == 0 && height <= 0 &&
        (width <= 0 || sourceWidth == UnitMapper::dotsFromUnits(width, unit, dpiX)))
        return PrintPackage(data, length, sourceWidth, copies, docName);
    std::vector<uint8_t> decoded;
    if (!DataUrl::bytesOrBase64(data, length, decoded)) return kBadArgument;
    Picture picture;
    if (!ImageBuffer::decodeImageBuffer(data, length, format, sourceWidth, sourceStride, picture)) return kImageFailure;
    int pageWidth, pageHeight, pageUnit = unit;
    // A missing side comes from the picture's own dots at that axis' resolution and is not scaled
    // with the given side. At 200 dpi in hundredths of a millimetre, a picture 400 dots high gives
    // a height of 5080.
    if (width > 0) {
        pageWidth = width;
        pageHeight = height > 0 ? height : UnitMapper::unitsFromDots(picture.height, unit, dpiY);
    } else if (height > 0) {
        pageWidth = UnitMapper::unitsFromDots(picture.width, unit, dpiX);
        pageHeight = height;
    } else {
        // Both sides are dots here, so the caller's unit is replaced by 0; keeping unit 1 would
        // read 800 dots as 8 mm.
        pageWidth = picture.width;
        pageHeight = picture.height;
        pageUnit = 0;
    }
    return printPicturePages(*this, picture, pageWidth, pageHeight, pageUnit, orientation, threshold, copies,
                             docName);
}

}  // namespace tolv
