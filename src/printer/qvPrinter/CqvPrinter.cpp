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

// The job engine's flags belong to the family, not to one object: a stop reaches every
// first-generation printer of the process.
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_printing{false};
std::atomic<bool> g_jobStarted{false};

}  // namespace

CqvPrinter::CqvPrinter() {
    setPrintLastError(true, 0, "");
}

CqvPrinter::~CqvPrinter() {
    dropSerial();
    freeFirmware();
}

bool CqvPrinter::startJob(int32_t, int32_t) {
    g_jobStarted.exchange(true);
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

int32_t CqvPrinter::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    if (g_stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        g_printing.exchange(false);
        return 0;
    }
    g_printing.exchange(true);
    auto fail = [](const char* line) {
        g_printing.exchange(false);
        if (line) Console::line(line);
    };
    if (!m_pictureData) {
        setPrintLastError(false, 22, "drawImage first!");
        fail(nullptr);
        return 0;
    }
    if (!g_jobStarted.load()) {
        setPrintLastError(false, 22, "first startJob!");
        fail(nullptr);
        return 0;
    }
    // The encoder, the row offsets and the row length all use the image's own row stride.
    const size_t bytes = printRowStride(m_pageWidth);
    const std::vector<processDataStruct> records = buildPrintRows(m_pictureData, m_pageRows, m_pageWidth);
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        fail("printer connect error!");
        return 0;
    }
    if (m_jobStarted) {
        m_jobStarted = false;
        if (!qvSetPrintAllTime()) {
            fail("set all time print error!");
            return 0;
        }
    }
    Clock::sleepMs(1);
    int copies = 0;
    for (int copy = 1; copy <= printQuantity; ++copy) {
        if (!qvSetPagePrint()) {
            fail("set page print error!");
            return copies;
        }
        if (!qvSetPageHigh(m_pageRows)) {
            fail("set page high error!");
            return copies;
        }
        for (const processDataStruct& rec : records) {
            if (rec.blankRows != 0) {
                if (!qvSetBlankRow(rec.startRow, rec.blankRows)) {
                    fail("qvSetBlankRow print error!");
                    return copies;
                }
            } else {
                const unsigned char* row = m_pictureData + static_cast<size_t>(rec.startRow) * bytes;
                if (!qvSetDataTransferMode(rec.startRow, packDotCounts(rec), rec.repeatCount, row,
                                           static_cast<int>(bytes))) {
                    fail("qvSetDataTransferMode print error!");
                    return copies;
                }
            }
            // Pace the printer: about a millisecond for every three rows the record covers.
            Clock::beginHighResolution();
            Clock::sleepMs(std::max(3, rec.repeatCount / 3 + rec.blankRows / 3));
            Clock::endHighResolution();
        }
        if (!qvSetPageTerminal()) {
            fail("terminal page print error!");
            return copies;
        }
        ++copies;
        pushPrintedCopy(copies, printPage);
        if (g_stopRequested.load()) {
            fail("cancle print");
            return copies;
        }
    }
    g_printing.exchange(false);
    return copies;
}

bool CqvPrinter::endJob() {
    setPrintLastError(true, 0, "no error!");
    if (!qvSetPrintTerminal()) {
        Console::line("terminal print error!");
        return false;
    }
    g_jobStarted.exchange(false);
    return true;
}

bool CqvPrinter::stopPrint() {
    QV_LOG_INFO << "stopPrint begin";
    bool expected = false;
    // Only one stop waits at a time; a second one is refused.
    if (!g_jobStarted.load() || !g_stopRequested.compare_exchange_strong(expected, true)) {
        QV_LOG_INFO << "stopPrint return line 2561";
        return false;
    }
    const int polls = 2 * (m_pageRows / 240) + 6;
    for (int i = 0; i < polls; ++i) {
        Clock::sleepMs(500);
        if (!g_printing.load()) {
            g_jobStarted.exchange(false);
            endJob();
            g_stopRequested.exchange(false);
            setPrintLastError(true, 0, "no error!");
            QV_LOG_INFO << "stopPrint return line 2577";
            return true;
        }
    }
    QV_LOG_INFO << "stopPrint return line 2581";
    g_stopRequested.exchange(false);
    return false;
}
