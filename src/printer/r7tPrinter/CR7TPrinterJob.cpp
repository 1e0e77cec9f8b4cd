// The R7T's page pipeline: the page shaped as the R7's and sent once with its copy count, then
// the printer's copy reports; the blank page; the printer-side stop; the R7T's own commands.
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/FrameSplitter.h"
#include "src/printer/HexText.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/R7BlankPage.h"
#include "src/printer/r7Printer/R7Commands.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"
#include "src/printer/r7tPrinter/CopyReports.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;

using Page = R7BlankPage;

constexpr auto frameOf = &CommandFrame::of;

// The finer timer resolution is held just for the sleep, because a short sleep can otherwise
// stretch to a whole system tick and delay the reading of reports. Begin and end must stay paired.
void poll() {
    Clock::beginHighResolution();
    Clock::sleepMs(Page::kPollMs);
    Clock::endHighResolution();
}

}  // namespace

// The counts are kept here because openPage() sends them later, with the job's first page.
bool CR7TPrinter::startJob(int32_t printedCount, int32_t remainCount) {
    m_printedCount = printedCount;
    m_jobRemain = remainCount;
    return CqvPrinter::startJob(printedCount, remainCount);
}

// Clearing the counter keeps a page that is stopped before its first frame in the next job from
// returning this job's number.
bool CR7TPrinter::endJob() {
    m_pictureCount = 0;
    return CqvPrinter::endJob();
}

// The count travels high byte first: 300 is 0x012C and goes as 01 2C. Zero is within the range and
// is sent like any other count.
bool CR7TPrinter::qvSetPrintCount(int copies) {
    QV_LOG_INFO << "打印次数:" << copies;
    if (copies < 0 || copies > kMaxCopies) {
        setPrintLastError(false, -3, "error printQuantity scope(0~65535)!!");
        return false;
    }
    const std::vector<uint8_t> frame =
        frameOf(0x15, {static_cast<uint8_t>((copies >> 8) & 0xFF), static_cast<uint8_t>(copies & 0xFF)});
    unsigned char reply[kReplySize] = {};
    switch (qvPrintSendCommand(frame, reply, kReadSize, 50, answerFor(frame))) {
    case kSendRefused:
        QV_LOG_ERROR << "error:qvSetPrintCount->qvPrintSendCommand error!";
        return false;
    case kSendNoFrame:
        setPrintLastError(false, 22, "printer command timeout or refuse!");
        return false;
    case kSendPortFailed:
        return false;
    // An answer frame came back, and its first data byte is the verdict: 0 means the printer did
    // not take the count.
    default:
        return reply[4] != 0;
    }
}

bool CR7TPrinter::qvSendEmtyRowCount(int rows) { return r7::sendBlankTopCount(*this, rows, gen1::Sink::Log); }

bool CR7TPrinter::sendCount(int printedCount, int remainCount) {
    QV_LOG_INFO << "CR7TPrinter::sendCount printedCount:" << printedCount << ", remainCount: " << remainCount;
    // The printed count and the job's whole, each as its low 16 bits.
    const int printed = printedCount & 0xFFFF;
    return r7::sendTotals(*this, {printed, printed + remainCount}, gen1::Sink::Log);
}

// The flag changes under the same mutex that stopPrint() hands over for its wait, so a stop cannot
// test the flag and then miss the notify. Raising the flag ends nobody's wait and needs no notify.
void CR7TPrinter::setReportWait(bool on) {
    std::lock_guard<std::mutex> lk(m_reportWaitLock);
    m_reportWait = on;
    if (!on) m_reportWaitDone.notify_all();
}

// Passes result through so that a caller can log, clear and return in one statement. Callers give
// a null line where the failing step has already written its own.
int32_t CR7TPrinter::failed(const char* line, int32_t result) {
    jobFailed(line);
    return result;
}

// A fresh CopyReports counts the frames set aside, so the copies are numbered from 1 whatever the
// printer's own counter says. With two reports carrying 41 and 42, copies 1 and 2 are pushed and
// m_pictureCount becomes 41; without a report it keeps its value. The result is -1 in both cases.
int32_t CR7TPrinter::pageEndFailed(int32_t printPage, double lengthMm) {
    std::vector<uint8_t> met;
    takeUnaskedReports(met);
    CopyReports reports;
    reports.feed(met.data(), met.size());
    for (int copy = 1; copy <= reports.count(); ++copy) pushPrintedCopy(copy, printPage, lengthMm);
    if (reports.count() > 0) m_pictureCount = reports.firstCounter();
    return failed("terminal page print error!", -1);
}

int CR7TPrinter::openPage() {
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        QV_LOG_ERROR << "printer connect error!";
        return -1;
    }
    if (!m_jobStarted) return 1;
    // Cleared before the two commands go out, so if one fails, the next page does not send them
    // again.
    m_jobStarted = false;
    QV_LOG_INFO << "CR7TPrinter::qvSetPrintAllTime";
    if (!qvSetPrintAllTime()) {
        QV_LOG_ERROR << "set all time print error!";
        return 0;
    }
    QV_LOG_INFO << "CR7TPrinter::sendCount";
    // The job's own counts, also before a blank first page: the copy number the printer last
    // reported belongs to an earlier page or job.
    if (!sendCount(m_printedCount, m_jobRemain)) {
        QV_LOG_ERROR << "set print quantity error!";
        return 0;
    }
    return 1;
}

// The checks come first and send nothing. Once printing is set, every way out has to clear it:
// failed() does so on an error, listenForReports() on its return, and the blank-page branch before
// it calls printEmpty(). The epc argument is not used.
int32_t CR7TPrinter::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    setReportWait(false);
    QV_LOG_INFO << "CR7TPrinter::commitJob begin";
    // A stop asked for before the page began ends it without a frame. The value returned is the
    // counter left by the last page listened to.
    if (flags().stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        flags().printing.exchange(false);
        return m_pictureCount;
    }
    if (!m_pictureData) {
        QV_LOG_ERROR << "drawImage first!";
        setPrintLastError(false, 22, "drawImage first!");
        return 0;
    }
    if (!flags().jobStarted.load()) {
        QV_LOG_ERROR << "startJob first!";
        setPrintLastError(false, 22, "first startJob!");
        return 0;
    }
    // The copy count travels in 16 bits: a count it cannot carry is refused before the page.
    if (printQuantity < 0 || printQuantity > kMaxCopies) {
        setPrintLastError(false, -3, "error printQuantity scope(0~65535)!!");
        return 0;
    }
    flags().printing.exchange(true);
    const TrimmedPage page = trimBlankRows(m_pictureData, m_pageRows, m_pageWidth);
    if (page.rows == 0) {
        flags().printing.exchange(false);
        return printEmpty(printPage, printQuantity);
    }
    m_printedRows = page.rows;
    const int opened = openPage();
    // openPage() has logged its own failure, so no line is given, and its 0 or -1 goes to the host
    // unchanged.
    if (opened <= 0) return failed(nullptr, opened);
    QV_LOG_INFO << "CR7TPrinter::qvSetPagePrint";
    if (!qvSetPagePrint()) return failed("set page print error!", 0);
    QV_LOG_INFO << "CR7TPrinter::qvSendEmtyRowCount";
    qvSendEmtyRowCount(page.top);  // a refusal does not stop the page
    QV_LOG_INFO << "CR7TPrinter::qvSetPageHighWidth";
    if (!qvSetPageHighWidth(page.rows, m_pageWidth)) return failed("set page high error!", 0);
    QV_LOG_INFO << "CR7TPrinter::qvSetPrintCount";
    if (!qvSetPrintCount(printQuantity)) return failed("PrintCount error!", 0);
    QV_LOG_INFO << "CR7TPrinter::dataResult.size is:" << page.records.size();
    const size_t stride = printRowStride(m_pageWidth);
    // The records count rows from the first printed row, not from the top of the stored picture.
    // With 30 blank rows cut and a stride of 100 bytes, a record at row 5 reads from byte 3500;
    // without the offset it would send rows from the cut margin.
    const unsigned char* printed = m_pictureData + static_cast<size_t>(page.top) * stride;
    for (const processDataStruct& rec : page.records) {
        // A record is either a run of blank rows, sent without data, or one bitmap row with the
        // number of times it repeats, so a single stride of bytes covers the whole repeat.
        if (rec.blankRows != 0) {
            if (!qvSetBlankRow(rec.startRow, rec.blankRows)) return failed("qvSetBlankRow print error!", 0);
        } else if (!qvSetDataTransferMode(rec.startRow, packDotCounts(rec), rec.repeatCount,
                                          printed + static_cast<size_t>(rec.startRow) * stride,
                                          static_cast<int>(stride))) {
            return failed("qvSetDataTransferMode print error!", 0);
        }
        rowPause(rec.repeatCount, rec.blankRows);
    }
    QV_LOG_INFO << "CR7TPrinter::qvSetPageTerminal";
    // The length is that of the trimmed page: 600 rows at 12.0 to the millimetre are 50 mm,
    // whatever margin was cut.
    if (!qvSetPageTerminal()) return pageEndFailed(printPage, page.rows / Page::kRowsPerMm);
    return listenForReports(printPage, printQuantity, page.rows / Page::kRowsPerMm, false);
}

int32_t CR7TPrinter::printEmpty(int32_t printPage, int32_t printQuantity) {
    QV_LOG_INFO << "printEmpty";
    // A page the printer never began is no printed copy: -1, as for any other page, never the
    // copy number an earlier page left.
    if (openPage() <= 0) return failed(nullptr, -1);
    // Taken after openPage() and held until the reports have been listened for, so no other holder
    // of this mutex comes between the blank page's commands.
    std::lock_guard<std::mutex> print(g_r7tPrintMutex);
    if (!qvSetPagePrint()) return failed("set page print error!", -1);
    qvSendEmtyRowCount(Page::kTopRows);
    if (!qvSetPageHighWidth(Page::kRows, Page::kWidth)) return failed("set page high error!", -1);
    if (!qvSetPrintCount(printQuantity)) return failed("PrintCount error!", -1);
    // The whole height goes as one blank run from row 0, so no bitmap data is sent.
    if (!qvSetBlankRow(0, Page::kRows)) {
        platform::Console::line("qvSetBlankRow print error!");
        return failed(nullptr, -1);
    }
    if (!qvSetPageTerminal()) return pageEndFailed(printPage, Page::kFirstGenerationMm);
    return listenForReports(printPage, printQuantity, Page::kFirstGenerationMm, true);
}

int32_t CR7TPrinter::listenForReports(int32_t printPage, int32_t copies, double lengthMm, bool blankPage) {
    // Every way out: no stop left for the next page, not printing, and nobody kept waiting for
    // this listener (the wait is cleared and notified under its mutex).
    struct Done {
        CR7TPrinter& p;
        ~Done() {
            p.flags().stopRequested.exchange(false);
            p.flags().printing.exchange(false);
            p.setReportWait(false);
        }
    } done{*this};
    // A blank page raises no wait; printEmpty() still holds g_r7tPrintMutex while this method
    // listens.
    if (!blankPage) setReportWait(true);
    // From here 0 means that no report has come yet, so an error before the first copy returns 0
    // and not an earlier page's counter.
    m_pictureCount = 0;
    CopyReports reports;
    int pushed = 0;
    // One record set per reported copy, numbered from 1.
    const auto pushNew = [&] {
        while (pushed < reports.count()) pushPrintedCopy(++pushed, printPage, lengthMm);
    };
    // Reads and counts what has come; false when the port is gone.
    std::vector<uint8_t> error;
    // Copies are pushed before this returns, so those that arrive in the same read as an error
    // still reach the page lists. An empty read is a success; false means the read itself failed.
    const auto take = [&](const char* logPrefix) {
        std::vector<uint8_t> got;
        if (!readReports(got)) return false;
        if (got.empty()) return true;
        QV_LOG_INFO << logPrefix << toHexString(got.data(), got.size());
        const CopyReports::Step step = reports.feed(got.data(), got.size());
        if (step.newReports > 0) {
            // Stays at the page's first report: with counters 41, 42 and 43 the value remains 41.
            m_pictureCount = reports.firstCounter();
            QV_LOG_INFO << "printCount:" << reports.count();
        }
        for (const auto& d : step.details) QV_LOG_INFO << toHexString(d.data(), d.size());
        // Keeps the first error frame of the page; a later one does not replace it.
        if (error.empty()) error = step.error;
        pushNew();
        return true;
    };
    const auto lost = [&] {
        setPrintLastError(false, 23, "read pageNumber error!");
        return blankPage ? -1 : 0;
    };
    try {
        const uint64_t silence = Clock::scaled(kReportSilenceMs);
        uint64_t lastReport = Clock::tickMs();
        bool stopped = false;
        // With 0 copies the loop is never entered and the page counts as finished, returning 0.
        while (reports.count() < copies) {
            if (flags().stopRequested.load()) {
                stopped = true;
                break;
            }
            // Only a new report restarts the limit: noise cannot hold the page.
            if (Clock::tickMs() - lastReport > silence) break;
            poll();
            const int before = reports.count();
            if (!take("receiveData ")) return lost();
            if (reports.count() != before) lastReport = Clock::tickMs();
            if (!error.empty()) {
                QV_LOG_INFO << "error detected";
                checkErrorReply(error.data());
                QV_LOG_INFO << "error" << hexDump(error.data(), static_cast<unsigned>(error.size()));
                QV_LOG_INFO << "error code:" << std::hex << LastError::code();
                return m_pictureCount;
            }
        }
        if (reports.count() >= copies) {
            QV_LOG_INFO << "current page print finished";
            return m_pictureCount;
        }
        if (stopped) {
            // The copies under way when the printer took the cancel may still be reported.
            QV_LOG_INFO << "CR7TPrinter::cancel print begin";
            // The drain gets one limit of its own, measured from here. Unlike in the loop above, a
            // new report does not restart it, so a stopped page ends even if reports keep coming.
            const uint64_t from = Clock::tickMs();
            while (reports.count() < copies && Clock::tickMs() - from <= silence) {
                poll();
                if (!take("R7TPrinter::receive:")) break;
            }
            QV_LOG_INFO << "CR7TPrinter::cancel print end";
            // A stopped page returns how many copies were reported, not the printer's counter: 3
            // of 10 copies give 3 even if the first report carried 41.
            return reports.count();
        }
        setPrintLastError(false, 22, "no pageNumber!");
        return blankPage ? -1 : reports.count();
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        return lost();
    }
}

// The lambda reads m_reportWait without locking, so it has to be called with m_reportWaitLock
// held, as a condition variable calls its predicate.
bool CR7TPrinter::stopPrint() {
    return R7Stop::run(*this, {flags().jobStarted, flags().stopRequested, flags().printing, g_r7tPrintMutex,
                               m_reportWaitLock, m_reportWaitDone, [this] { return m_reportWait; }});
}

// Turns an exception into false, so the listener has one kind of read failure to handle.
bool CR7TPrinter::readReports(std::vector<uint8_t>& out) {
    try {
        return readUnaskedReports(out, Page::kPollBytes, 0);
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        return false;
    }
}
