/*
 * Runs the life of a print or preview job, from opening a queue to handing over its pages.
 * StartJob fixes the output mode, page size and unit, BeginPage makes a surface with a canvas to
 * draw on, and ending the page sends it in grey to the spooler or keeps it in pageImages. jobState
 * tells whether a job runs, and a non-null m_canvas means that a page is open. A printer job needs
 * OpenPrinter first, which also sets the resolution used for conversions. BeginPage without a job
 * starts an implicit one, which EndPage commits after its single page.
 */
#include "CTolvprint.h"
#include "GuardedDrawing.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "IntRange.h"

namespace tolv {

using platform::PrintSpooler;
using platform::graphics::Canvas;
using platform::graphics::Surface;

namespace {

// Compares just the first eight characters and ignores case, so "#!#PREVIEW 2" selects preview. A
// null, shorter or different name means the printer.
CTolvprint::OutputMode modeOf(const char* jobName) {
    if (jobName && std::strlen(jobName) >= 8) {
        if (strncasecmp(jobName, "#!#Previ", 8) == 0) return CTolvprint::OutputMode::preview;
        if (strncasecmp(jobName, "#!#Trans", 8) == 0) return CTolvprint::OutputMode::transparentPreview;
    }
    return CTolvprint::OutputMode::printer;
}

// A paper side in hundredths of a millimetre, rounded to whole tenths as the printer drivers
// take it: 800 dots at 203 dpi give 100.1 mm.
int paperSide(int dots, int dpi) {
    // Worked in double because dots * 2540 would overflow int from about 845,000 dots. For 800
    // dots at 203 dpi, 10009.85 + 0.5 truncates to 10010, already a whole tenth.
    const int64_t hundredths = IntRange::truncate(static_cast<double>(dots) * 2540.0 / dpi + 0.5);
    return IntRange::clamp((hundredths + 5) / 10 * 10);
}

// Never a page side of 0: a size that rounds to no dot is one dot.
int dotsOfMedia(int hundredths, int dpi) {
    // 5000 hundredths at 203 dpi are 399.6 dots, rounded to 400.
    return std::max(1, static_cast<int>(static_cast<double>(hundredths) * dpi / 2540.0 + 0.5));
}

// The page of a queue that names no media at all (a raw queue made with lpadmin), as a Windows
// printer always has a default paper: a 50 x 30 mm label, in hundredths of a millimetre.
constexpr int kFallbackMediaWidth = 5000;
constexpr int kFallbackMediaLength = 3000;

}  // namespace

CTolvprint& CTolvprint::instance() {
    // Built on the first call and destroyed at process exit, when the destructor cancels a job
    // still running.
    static CTolvprint engine;
    return engine;
}

CTolvprint::CTolvprint() = default;

// Unloading drops a running job (nothing half-built is printed) and the kept pages.
CTolvprint::~CTolvprint() {
    FreePageImages();
    // A committed job has left jobState at kNoJob, so this does not touch it.
    AbortJob();
}

int CTolvprint::quarterTurnsOf(int orientation) {
    switch (orientation) {
    case 0: case 1: case 2: case 3: return orientation;
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return -1;
    }
}

int CTolvprint::StartJob(int width, int height, int thirdLength, int orientation, int unit, const char* jobName) {
    // Orientation and unit are checked before any state changes, so a bad argument leaves the
    // running job as it was. Negative values keep the current settings, which must be read here,
    // before the reset to the defaults below.
    int turns = settings.pageOrientation;
    if (orientation >= 0) {
        turns = quarterTurnsOf(orientation);
        if (turns < 0) return kBadArgument;
    }
    int newUnit = settings.unit;
    if (unit >= 0) {
        if (unit > 1) return kBadArgument;
        newUnit = unit;
    }
    // The page is laid out as the device sees it: with an odd number of quarter turns a 100 x 50
    // label becomes a 50 x 100 page.
    int deviceWidth = (turns & 1) ? height : width;
    int deviceHeight = (turns & 1) ? width : height;
    const OutputMode mode = modeOf(jobName);

    if (jobState != kNoJob) {
        // Must come before outputMode changes, because the commit reads it to decide where the old
        // job's open page goes. Its result is not reported.
        CommitJob();
    } else if (mode == OutputMode::printer && printerName.empty()) {
        return kNoPrinter;
    }
    // Releases the previous job's preview pages and sets outputMode back to printer, so the new
    // mode has to be stored after it.
    FreePageImages();
    settings = defaultLabelSettings;
    jobState = kStarted;
    outputMode = mode;
    // The id is this job's from its start: none for a preview job, the spooler's for a printer job.
    jobId = 0;

    // The settings were just reset, so a side that is not given takes the default page size, not
    // that of the previous job.
    deviceWidth = deviceWidth <= 0 ? settings.pageWidth : UnitMapper::dotsFromUnits(deviceWidth, newUnit, dpiX);
    deviceHeight = deviceHeight <= 0 ? settings.pageHeight : UnitMapper::dotsFromUnits(deviceHeight, newUnit, dpiY);
    thirdLength = thirdLength <= 0 ? settings.pageLength3 : UnitMapper::dotsFromUnits(thirdLength, newUnit, dpiY);

    if (mode == OutputMode::printer) {
        const std::optional<PrintSpooler::PrinterInfo> printer = openPrinterHandle(printerName);
        if (!printer) {
            jobState = kNoJob;
            return kSystemFailure;
        }
        // Takes the media the queue names now, before the two uses below that fall back on them
        // for a side of 0. The resolution stays the one from OpenPrinter.
        takeQueueMedia(*printer);
        const PrintSpooler::PageMedia media{dpiX, dpiY,
                                            deviceWidth > 0 ? paperSide(deviceWidth, dpiX) : m_printerMediaWidth,
                                            deviceHeight > 0 ? paperSide(deviceHeight, dpiY) : m_printerMediaLength};
        const std::string title = jobName && *jobName ? std::string(jobName).substr(0, kMaxPrinterName)
                                                      : PrintSpooler::kDefaultJobTitle;
        // The spooler job starts with the job and takes each page as it ends.
        const PrinterPage page = printerPage(deviceWidth, deviceHeight);
        if (m_spoolerJob.start(printerName, title, media, page.width, page.height) != PrintSpooler::Result::Ok) {
            jobState = kNoJob;
            return kSystemFailure;
        }
        jobId = m_spoolerJob.id();
    }
    // Reached only when the job has really started. A side may still be 0 here; printerPage
    // replaces it for each printer page.
    settings.pageLength3 = thirdLength;
    settings.unit = static_cast<uint8_t>(newUnit);
    settings.pageWidth = deviceWidth;
    settings.pageHeight = deviceHeight;
    settings.pageOrientation = static_cast<uint16_t>(turns);
    pageCount = 0;
    return kOk;
}

int CTolvprint::startImplicitJob() {
    const int result = StartJob(-1, -1, -1, -1, -1, nullptr);
    // Set after StartJob, which stores kStarted itself; EndPage relies on this state to commit.
    if (result == kOk) jobState = kImplicit;
    return result;
}

int CTolvprint::BeginPage() {
    if (m_canvas) return kOk;
    if (jobState == kNoJob) {
        if (const int result = startImplicitJob()) return result;
    }
    int width = settings.pageWidth;
    int height = settings.pageHeight;
    if (outputMode == OutputMode::printer) {
        const PrinterPage printed = printerPage(width, height);
        width = printed.width;
        height = printed.height;
    }
    // Built in locals, so a failure leaves no half-made page open.
    std::unique_ptr<Surface> page;
    std::unique_ptr<Canvas> canvas;
    if (const int result = guardedDrawing([&] {
            page = std::make_unique<Surface>(Surface::Format::Argb32, width, height);
            // Both fills are white; the transparent one has an alpha of 0.
            page->clear(outputMode == OutputMode::transparentPreview ? 0x00FFFFFFu : 0xFFFFFFFFu);
            canvas = std::make_unique<Canvas>(*page);
            return static_cast<int>(kOk);
        }))
        return result;
    m_page = std::move(page);
    m_canvas = std::move(canvas);
    return kOk;
}

int CTolvprint::endOpenPage() {
    if (!m_canvas) return kNothingToEnd;
    // The canvas goes before the surface it was made on. Moving the page to a local closes it on
    // every path, even when the spooler refuses it.
    m_canvas.reset();
    std::unique_ptr<Surface> page = std::move(m_page);
    if (outputMode == OutputMode::printer) {
        // Handed to the spooler now: a job of many pages holds one page at a time.
        try {
            const PrintSpooler::GreyPage grey{page->width(), page->height(), page->toGrey()};
            // The grey copy is complete, so the larger colour surface is freed before the spooler
            // takes the page.
            page.reset();
            if (m_spoolerJob.addPage(grey) != PrintSpooler::Result::Ok) return kSystemFailure;
        } catch (const std::bad_alloc&) {
            return kSystemFailure;
        }
    } else {
        pageImages.push_back(std::move(*page));
    }
    // Counts just the pages that were delivered or kept; CommitJob uses this to recognise an empty
    // job.
    ++pageCount;
    return kOk;
}

void CTolvprint::dropPage() {
    m_canvas.reset();
    m_page.reset();
}

int CTolvprint::EndPage() {
    if (!m_canvas) return kNothingToEnd;
    if (jobState == kImplicit) return CommitJob();
    return endOpenPage();
}

int CTolvprint::CommitJob() {
    if (jobState == kNoJob) return kNothingToEnd;
    jobState = kNoJob;
    // The result is not returned, but a failed page is not counted: if it was the only one, the
    // spooler job is cancelled below and the caller gets kNothingToEnd.
    if (m_canvas) endOpenPage();
    if (outputMode != OutputMode::printer) return pageCount > 0 ? kOk : kNothingToEnd;
    if (pageCount <= 0) {
        dropSpoolerJob();
        return kNothingToEnd;
    }
    return m_spoolerJob.finish() == PrintSpooler::Result::Ok ? kOk : kSystemFailure;
}

int CTolvprint::AbortJob() {
    if (jobState == kNoJob) return kOk;
    jobState = kNoJob;
    dropPage();
    if (outputMode != OutputMode::printer) FreePageImages();
    dropSpoolerJob();
    pageCount = 0;
    return kOk;
}

// Opens no canvas itself: it ends an open page or makes sure that a job runs, and BeginPage
// creates the page. Ending the page of an implicit job also commits that job.
int CTolvprint::StartPage() {
    if (m_canvas) {
        EndPage();
        return kOk;
    }
    if (jobState == kNoJob) return startImplicitJob();
    return kOk;
}

CTolvprint::PrinterPage CTolvprint::printerPage(int width, int height) const {
    // A size of 0 takes the queue's own media.
    return {width > 0 ? width : dotsOfMedia(m_printerMediaWidth, dpiX),
            height > 0 ? height : dotsOfMedia(m_printerMediaLength, dpiY)};
}

void CTolvprint::dropSpoolerJob() {
    m_spoolerJob.cancel();
    jobId = 0;
}

void CTolvprint::FreePageImages() {
    dropPage();
    pageImages.clear();
    m_pngCache.clear();
    m_pngCache.shrink_to_fit();
    // The index must go with the pages, or the next job's page of the same index would match the
    // old PNG.
    m_pngCacheIndex = -1;
    outputMode = OutputMode::printer;
}

int CTolvprint::OpenPrinter(const char* name) {
    // A name is never cut: a cut name could open another printer.
    if (!name || std::strlen(name) > kMaxPrinterName) return kBadArgument;
    const std::optional<PrintSpooler::PrinterInfo> printer = openPrinterHandle(name);
    if (!printer) return kSystemFailure;
    // Compares queue names, so reopening the same queue by its shown name keeps the job running.
    // The commit comes before the new printer's name and resolution are stored.
    if (jobState != kNoJob && PrintSpooler::queueNameOf(printerName) != printer->queue) CommitJob();
    printerName = name;
    printerKind = static_cast<uint8_t>(printer->kind);
    dpiX = printer->dpiX;
    dpiY = printer->dpiY;
    takeQueueMedia(*printer);
    return kOk;
}

void CTolvprint::takeQueueMedia(const PrintSpooler::PrinterInfo& info) {
    // Both sides must be named; with one missing the whole fallback label is used, never a mix.
    const bool named = info.mediaWidth > 0 && info.mediaLength > 0;
    m_printerMediaWidth = named ? info.mediaWidth : kFallbackMediaWidth;
    m_printerMediaLength = named ? info.mediaLength : kFallbackMediaLength;
}

int CTolvprint::ClosePrinter() {
    // Without an open printer nothing happens, and kept preview pages stay.
    if (!printerName.empty()) {
        CommitJob();
        FreePageImages();
        printerName.clear();
        printerKind = 0;
    }
    return kOk;
}

int CTolvprint::GetPrinters(char* buffer, int size, bool onlySupported) {
    std::vector<PrintSpooler::PrinterInfo> printers;
    PrintSpooler::listPrinters(printers);
    std::string text;
    for (const PrintSpooler::PrinterInfo& p : printers) {
        if (onlySupported && !p.hasKind) continue;
        if (!text.empty()) text += '\n';
        text += p.name;
    }
    // Counts the terminating zero: "A" and "BC" joined by a line break need 5 bytes, an empty list
    // 1. A null or too small buffer is left untouched, so a caller can ask for the size first.
    const int needed = static_cast<int>(text.size()) + 1;
    if (buffer && size >= needed) std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

}  // namespace tolv
