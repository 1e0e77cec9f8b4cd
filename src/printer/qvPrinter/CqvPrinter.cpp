// The first-generation printer: job start, page image, the page pipeline and the stop.
#include "src/printer/qvPrinter/CqvPrinter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/PrintDataEncoder.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

}  // namespace

CqvPrinter::CqvPrinter() : CqvPrinter(defaultParams()) {}

// Only a reference to params is kept, so the object passed in must outlive the printer.
CqvPrinter::CqvPrinter(const gen1::Params& params) : m_params(params) {
    setPrintLastError(true, 0, "");
}

CqvPrinter::~CqvPrinter() {
    dropSerial();
    freeFirmware();
}

// Both arguments are ignored. The shared flag lets commitJob and stopPrint run; m_jobStarted
// belongs to this object and makes the first commitJob of the job send the print start.
bool CqvPrinter::startJob(int32_t, int32_t) {
    flags().jobStarted.exchange(true);
    m_jobStarted = true;
    return true;
}

bool CqvPrinter::startPage() {
    releasePageRaster();
    return true;
}

bool CqvPrinter::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    return keepPageRaster(raster, rows, width);
}

// Lowering the printing flag is what ends the wait in stopPrint, so each failing exit of commitJob
// comes through here. A null line means the caller has already written its message.
void CqvPrinter::jobFailed(const char* line) {
    flags().printing.exchange(false);
    if (!line) return;
    if (m_params.jobFailSink == gen1::Sink::Stdout)
        Console::line(line);
    else
        QV_LOG_ERROR << line;
}

void CqvPrinter::rowPause(int repeat, int blank) {
    // Pace the printer: about a millisecond for every few rows the record covers.
    Clock::beginHighResolution();
    Clock::sleepMs(static_cast<uint32_t>(gen1::rowPauseMs(m_params, repeat, blank)));
    Clock::endHighResolution();
}

// The counter goes up before it is written or pushed, so the first copy of a page is number 1.
void CqvPrinter::copyDone(int32_t printPage) {
    ++m_pictureCount;
    switch (m_params.pageDone) {
    case gen1::PageDoneLine::CopyInfo:
        QV_LOG_INFO << "printPage:" << printPage << ",m_pictureCount:" << m_pictureCount;
        break;
    case gen1::PageDoneLine::M5QError:
        QV_LOG_ERROR << "K40M5Q push_back m_pictureCount" << m_pictureCount;
        break;
    case gen1::PageDoneLine::None:
        break;
    }
    pushPrintedCopy(m_pictureCount, printPage);
}

// Returns the copies completed, not success or failure: with printQuantity 3 and an error in the
// second copy the result is 1. The last argument is unused.
int32_t CqvPrinter::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    m_pictureCount = 0;
    if (flags().stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        flags().printing.exchange(false);
        return 0;
    }
    // Raised before the checks, so from here on every return has to lower it again.
    flags().printing.exchange(true);
    if (!m_pictureData) {
        QV_LOG_ERROR << "drawImage first!";
        setPrintLastError(false, 22, "drawImage first!");
        jobFailed(nullptr);
        return 0;
    }
    if (!flags().jobStarted.load()) {
        QV_LOG_ERROR << "startJob first!";
        setPrintLastError(false, 22, "first startJob!");
        jobFailed(nullptr);
        return 0;
    }
    if (!pageRowsFitFrames()) {
        jobFailed(nullptr);
        return 0;
    }
    // The encoder, the row offsets and the row length all use the image's own row stride.
    const size_t bytes = printRowStride(m_pageWidth);
    // Built once, before the copy loop: each copy sends the same records.
    const std::vector<processDataStruct> records = buildPrintRows(m_pictureData, m_pageRows, m_pageWidth);
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        jobFailed("printer connect error!");
        return 0;
    }
    // One print start per job: later pages find the flag down and go straight to their page start.
    if (m_jobStarted) {
        m_jobStarted = false;
        if (!qvSetPrintAllTime()) {
            jobFailed("set all time print error!");
            return 0;
        }
    }
    Clock::sleepMs(1);
    // A quantity of 0 or less sends no page and returns 0, though the print start may already have
    // gone out.
    for (int copy = 1; copy <= printQuantity; ++copy) {
        if (!qvSetPagePrint()) {
            jobFailed("set page print error!");
            return m_pictureCount;
        }
        if (!qvSetPageHighWidth(m_pageRows, m_pageWidth)) {
            jobFailed("set page high error!");
            return m_pictureCount;
        }
        for (const processDataStruct& rec : records) {
            if (rec.blankRows != 0) {
                if (!qvSetBlankRow(rec.startRow, rec.blankRows)) {
                    jobFailed("qvSetBlankRow print error!");
                    return m_pictureCount;
                }
            } else {
                // Records hold row numbers, not pointers: with a stride of 48 bytes, startRow 200
                // begins at byte 9600.
                const unsigned char* row = m_pictureData + static_cast<size_t>(rec.startRow) * bytes;
                // The three dot counts travel as one number: 2, 1 and 3 become 2*65536 + 1*256 + 3
                // = 131331.
                if (!qvSetDataTransferMode(rec.startRow, packDotCounts(rec), rec.repeatCount, row,
                                           static_cast<int>(bytes))) {
                    jobFailed("qvSetDataTransferMode print error!");
                    return m_pictureCount;
                }
            }
            rowPause(rec.repeatCount, rec.blankRows);
        }
        if (!qvSetPageTerminal()) {
            jobFailed("terminal page print error!");
            return m_pictureCount;
        }
        copyDone(printPage);
        // A stop is noticed only here, after the page end, so no page is cut off halfway and the
        // finished copy still counts.
        if (flags().stopRequested.load()) {
            if (m_params.jobFailSink == gen1::Sink::Stdout) {
                jobFailed("cancle print");
            } else {
                QV_LOG_INFO << "cancle print";
                jobFailed(nullptr);
            }
            return m_pictureCount;
        }
    }
    flags().printing.exchange(false);
    return m_pictureCount;
}

// The record is reset first, so an error left by a page does not stand when the print end is sent.
bool CqvPrinter::endJob() {
    setPrintLastError(true, 0, "no error!");
    // With endJobClearsFirst the job counts as over even if the print end fails; otherwise a
    // failure leaves the flag up and stopPrint can still be called.
    if (m_params.endJobClearsFirst) flags().jobStarted.exchange(false);
    if (!qvSetPrintTerminal()) {
        if (m_params.jobFailSink == gen1::Sink::Stdout)
            Console::line("terminal print error!");
        else
            QV_LOG_ERROR << "terminal print error!";
        return false;
    }
    flags().jobStarted.exchange(false);
    return true;
}

// Raises stopRequested, waits for commitJob to lower printing, then ends the job itself. The print
// end therefore follows the last page frame instead of landing among them.
bool CqvPrinter::stopPrint() {
    const gen1::StopLines* lines = m_params.stopLines;
    const auto line = [lines](const char* gen1::StopLines::*which) {
        if (lines) QV_LOG_INFO << lines->*which;
    };
    line(&gen1::StopLines::begin);
    // The exchange succeeds only if the flag was down. Without a started job it is not tried, so
    // the flag stays as it was.
    bool expected = false;
    // Only one stop waits at a time; a second one is refused.
    if (!flags().jobStarted.load() || !flags().stopRequested.compare_exchange_strong(expected, true)) {
        line(&gen1::StopLines::refused);
        return false;
    }
    const int looks = gen1::stopLooks(m_params, stopRows());
    // Each look follows a 500 ms sleep, so even an idle printer takes half a second to stop, and
    // 10 looks give up after about 5 seconds.
    for (int i = 0; i < looks; ++i) {
        Clock::sleepMs(500);
        if (!flags().printing.load()) {
            flags().jobStarted.exchange(false);
            endJob();
            if (m_params.endJobClearsFirst) Clock::sleepMs(1000);
            // Kept up until the print end is through, so a commitJob arriving meanwhile returns 0
            // at its first check.
            flags().stopRequested.exchange(false);
            setPrintLastError(true, 0, "no error!");
            line(&gen1::StopLines::done);
            return true;
        }
    }
    line(&gen1::StopLines::timedOut);
    // Lowered on a time-out too, or every later stop would be refused; jobStarted stays up.
    flags().stopRequested.exchange(false);
    return false;
}
