// The second-generation R7's job: a page sent once with its copy count and its blank rows cut,
// the copies counted from the page counter; the blank page counted from the printer's unasked
// reports; the printer-side stop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ios>
#include <mutex>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/control/PrintMutexes.h"
#include "src/printer/FrameSplitter.h"
#include "src/printer/HexText.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/R7BlankPage.h"
#include "src/printer/R7Stop.h"
#include "src/printer/V2/R7Printer/cR7V2.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kPageNumberSeconds = 30;
constexpr uint8_t kCopyReport = 0xE0;
constexpr uint8_t kErrorReport = 0xDB;
// Two counter bytes and twelve more make the 14. A report of this length has its last twelve, from
// f[6] on, written to the console; they play no part in the count.
constexpr size_t kLongReportData = 14;
using Page = R7BlankPage;

}  // namespace

// Raises two flags with different lives. s_jobStarted is shared and lets commitJob through until
// endJob lowers it. m_jobStarted belongs to this object and serves once: the first page to pass
// its handshake lowers it and sends the job's opening commands.
bool cR7V2::startJob(int32_t printedCount, int32_t remainCount) {
    m_lastPageStatus.fill(0xFF);
    m_jobPrintedCount = printedCount;
    m_jobRemainCount = remainCount;
    s_jobStarted.exchange(true);
    m_jobStarted = true;
    return true;
}

// The shared job flag goes down before the print end is sent, so the job is over for commitJob
// even when the printer refuses that command. The error record is reset before the send too, so
// the reset cannot wipe out what the send records. m_remainCount is cleared only on success.
bool cR7V2::endJob() {
    m_pictureCount = 0;
    setPrintLastError(true, 0, "no error!");
    s_jobStarted.exchange(false);
    if (!qvSetPrintTerminal()) {
        QV_LOG_ERROR << "terminal print error!";
        return false;
    }
    m_remainCount = 0;
    return true;
}

int32_t cR7V2::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    s_awaitingPages.exchange(false);
    Console::line("CR7TPrinter::commitJob begin");
    // Returns 0 without touching the error record, so the caller cannot tell a pending stop from a
    // refused page by the result alone.
    if (s_stopRequested.load()) {
        // A stop is being written: this page is not printed.
        QV_LOG_INFO << "cancel print";
        s_printing.exchange(false);
        return 0;
    }
    s_printing.exchange(true);
    Console::line("CR7TPrinter::check m_pictureData");
    if (!m_pictureData) {
        QV_LOG_ERROR << "drawImage first!";
        setPrintLastError(false, 22, "drawImage first!");
        return pageDone(0);
    }
    Console::line("CR7TPrinter::startJob");
    if (!s_jobStarted.load()) {
        QV_LOG_ERROR << "startJob first!";
        setPrintLastError(false, 22, "first startJob!");
        return pageDone(0);
    }
    // The copy count travels in 16 bits: a count it cannot carry is refused before the page.
    if (printQuantity < 0 || printQuantity > kMaxCopies) {
        setPrintLastError(false, -3, "print count out of range!");
        return pageDone(0);
    }
    // Finds the printed band of the stored page without changing its height. A 16-row page with
    // dots in rows 3 to 8 gives top 3 and rows 6; a page without a dot gives rows 0 and takes the
    // printEmpty way.
    const TrimmedPage page = trimBlankRows(m_pictureData, m_pageRows, m_pageWidth);
    m_printedRows = page.rows;
    if (page.rows == 0) {
        // A blank page runs with the printing flag down. There g_r7V2PrintMutex, which printEmpty
        // takes, holds a stop's cancel frame back.
        s_printing.exchange(false);
        return printEmpty(printPage, printQuantity);
    }
    // The checks above use host state alone, so their refusals send nothing. If the handshake
    // fails, m_jobStarted is still up and the next page still sends the job's opening commands.
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        QV_LOG_ERROR << "printer connect error!";
        return pageDone(-1);
    }
    if (m_jobStarted) {
        m_jobStarted = false;
        Console::line("CR7TPrinter::qvSetPrintAllTime");
        if (!qvSetPrintAllTime()) {
            QV_LOG_ERROR << "set all time print error!";
            return pageDone(0);
        }
        Console::line("CR7TPrinter::sendCount");
        QV_LOG_INFO << "set total count " << m_remainCount;
        // The second number on the wire is the sum of both counts: startJob(2, 3) goes out as 2
        // printed of 5.
        if (!sendCount(m_jobPrintedCount, m_jobRemainCount)) {
            Console::line("set print quantity error!");
            return pageDone(0);
        }
    }
    Console::line("CR7TPrinter::qvSetPagePrint");
    if (!qvSetPagePrint()) {
        QV_LOG_ERROR << "set page print error!";
        return pageDone(0);
    }
    Console::line("CR7TPrinter::qvSendEmtyRowCount");
    qvSendEmtyRowCount(page.top);  // a refusal does not stop the page
    Console::line("CR7TPrinter::qvSetPageHighWidth");
    if (!qvSetPageHighWidth(page.rows, m_pageWidth)) {
        QV_LOG_ERROR << "set page high error!";
        return pageDone(0);
    }
    Console::line("CR7TPrinter::qvSetPrintCount");
    if (!qvSetPrintCount(printQuantity)) {
        QV_LOG_ERROR << "PrintCount error!";
        return pageDone(0);
    }
    Console::line("CR7TPrinter::dataResult.size is:" + std::to_string(page.records.size()));
    const size_t stride = printRowStride(m_pageWidth);
    // Moves past the cut rows so that the data starts at the first printed row. With top 3 and a
    // width of 32 dots, 4 bytes a row, it begins 12 bytes into the picture.
    const unsigned char* printed = m_pictureData + static_cast<size_t>(page.top) * stride;
    if (!sendPageRuns(page.records, printed, stride, [](const processDataStruct&) { return 1u; })) return pageDone(0);
    // Where the counter stands before the copies: a wait whose first poll comes late then
    // counts every copy already printed.
    const std::optional<int> counter = counterBeforePageEnd();
    // Must be set anew for this page: a base left over from the page before would turn an unread
    // counter into a false number of copies. Without a reading, waitPrintProgress finds the base
    // itself.
    m_counterAnchored = counter.has_value();
    if (counter) m_pictureCount = *counter;
    Console::line("CR7TPrinter::qvSetPageTerminal");
    if (!qvSetPageTerminal()) {
        QV_LOG_ERROR << "terminal page print error!";
        return pageDone(-1);
    }
    const int32_t copies = waitPrintProgress(true, printPage, printQuantity, false, 0);
    // Only a wait that counted nothing and left an error ends here, with m_remainCount untouched.
    // A wait that broke off after 2 of 3 copies goes on below, takes 2 off the remaining count and
    // returns 2.
    if (copies < 1 && LastError::pending()) {
        setPrintLastError(false, LastError::code(), LastError::text());
        m_jobState = 0;
        return pageDone(copies);
    }
    m_remainCount -= copies;
    // Were the request left raised, the next commitJob would turn its page away at its first
    // check.
    s_stopRequested.exchange(false);
    s_printing.exchange(false);
    {
        // The flag changes under the mutex so that a waiter testing it under the same mutex cannot
        // miss the notify between its test and its sleep.
        std::lock_guard<std::mutex> lk(m_stopMutex);
        s_awaitingPages.exchange(false);
        m_stopCondition.notify_one();
    }
    return copies;
}

// Turns counter readings into copies by their distance from m_pictureCount. With the base at 2 and
// two copies wanted, a first reading of 4 lists copies 1 and 2 in one pass, and 4 becomes the new
// base.
int32_t cR7V2::waitPrintProgress(bool keepWaiting, int32_t printPage, int32_t target, bool, int32_t count) {
    for (;;) {
        int page = -1;
        if (!waitPageNumber(&page, kPageNumberSeconds)) return count;
        // A counter noted at zero gives a base of 0, so a first reading of 3 stands for three
        // copies. Without any base, a new number counts as one copy.
        if (m_counterWasZero && !m_counterAnchored) {
            m_pictureCount = 0;
            m_counterAnchored = true;
        }
        // The counter still showing the last copy counted (also one a blank page reported).
        if (page == m_pictureCount) {
            if (keepWaiting) continue;
            return count;
        }
        const int advance = copiesCounterMovedBy(m_counterAnchored, m_pictureCount, page, target - count);
        m_pictureCount = page;
        m_counterAnchored = true;
        for (int i = 0; i < advance; ++i) {
            ++count;
            QV_LOG_INFO << "push_back printCount " << count;
            // The length covers the printed band only: 6 rows at 12.0 rows per mm are listed as
            // 0.5.
            pushPrintedCopy(count, printPage, m_printedRows / Page::kRowsPerMm);
            if (count == target) {
                m_jobState = 3;
                QV_LOG_INFO << "cK52V2::waitPrintProgress end";
                return count;
            }
        }
        if (!keepWaiting) return count;
    }
}

int32_t cR7V2::pageDone(int32_t result) {
    s_printing.exchange(false);
    return result;
}

bool cR7V2::readReports() {
    // The inbox first (reports another exchange met), then the port, as one exchange.
    return readUnaskedReports(m_reportBuffer, Page::kPollBytes, 0);
}

// Sends a fixed small page instead of the stored one and counts its copies from unasked reports.
// The handshake and the job's opening commands go out before the mutex is taken; from the page
// start on it is held until return, on the error exits too.
int32_t cR7V2::printEmpty(int32_t printPage, int32_t copies) {
    QV_LOG_INFO << "printEmpty";
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        Console::line("printer connect error!");
        return pageDone(-1);
    }
    if (m_jobStarted) {
        m_jobStarted = false;
        if (!qvSetPrintAllTime()) {
            QV_LOG_ERROR << "set all time print error!";
            return pageDone(-1);
        }
        if (!sendCount(m_jobPrintedCount, m_jobRemainCount)) {
            Console::line("set print quantity error!");
            return pageDone(-1);
        }
    }
    // A stop waits for this page and its copies; its cancel frame never lands among them.
    std::lock_guard<std::mutex> print(g_r7V2PrintMutex);
    // Reports left from earlier pages are not this page's copies.
    clearUnaskedReports();
    // The start of a report cut off in an earlier wait would otherwise join up with this page's
    // first bytes.
    m_reportBuffer.clear();
    if (!qvSetPagePrint()) {
        QV_LOG_ERROR << "set page print error!";
        return pageDone(-1);
    }
    qvSendEmtyRowCount(Page::kTopRows);
    if (!qvSetPageHighWidth(Page::kRows, Page::kWidth)) {
        QV_LOG_ERROR << "set page high error!";
        return pageDone(-1);
    }
    if (!qvSetPrintCount(copies)) {
        QV_LOG_ERROR << "PrintCount error!";
        return pageDone(-1);
    }
    int resend = -1;
    // One blank run from row 0 over all 60 rows makes up the page, so no row data follows.
    if (!qvSetBlankRow(0, Page::kRows, &resend, false)) {
        Console::line("qvSetBlankRow print error!");
        return pageDone(-1);
    }
    if (!qvSetPageTerminal()) {
        QV_LOG_ERROR << "terminal page print error!";
        // The copies the page end's exchange met reported were printed: a host that reads late
        // finds them, and the printer's error behind them that refused the page end, in its read.
        takeUnaskedReports(m_reportBuffer);
        int met = 0;
        while (met < copies) {
            const auto frame = takeNextFrame(&m_reportBuffer, "\x55\x55", "\xAA\xAA", kReportDataMax);
            if (!frame) break;
            const std::vector<uint8_t>& f = *frame;
            if (f[2] != kCopyReport) continue;
            // The counter comes high byte first: 01 2C is 300. A report with fewer than two data
            // bytes still counts as a copy but leaves m_pictureCount alone.
            if (f[3] >= 2) m_pictureCount = f[4] << 8 | f[5];
            pushPrintedCopy(++met, printPage, 0.0);
        }
        return pageDone(-1);
    }

    // Polls without a new copy before the wait gives up; only a counted copy starts them anew,
    // so a printer that sends anything else (noise, repeats) cannot hold the page.
    const int limit = kEmptyPageIdlePolls;
    int count = 0;
    bool stopping = false;
    try {
        for (int idle = 0;;) {
            if (!stopping && s_stopRequested.load()) {
                // Another printer of this generation stops: the copies under way are still counted.
                QV_LOG_INFO << "cancle print";
                // Taken once per page, since stopping stays true: the stop gives the copies under
                // way a fresh run of polls, and later polls cannot renew it.
                stopping = true;
                idle = 0;
            }
            Clock::sleepMs(Page::kPollMs);
            const size_t before = m_reportBuffer.size();
            if (!readReports()) throw std::runtime_error("printer disconnect!");
            if (m_reportBuffer.size() != before)
                QV_LOG_INFO << "receiveData "
                            << toHexString(m_reportBuffer.data() + before, m_reportBuffer.size() - before);
            bool counted = false;
            // One read may hold several reports or only part of one. Complete frames are taken out
            // one by one, and a cut one stays in m_reportBuffer until a later poll brings its
            // rest.
            while (auto frame = takeNextFrame(&m_reportBuffer, "\x55\x55", "\xAA\xAA", kReportDataMax)) {
                const std::vector<uint8_t>& f = *frame;
                const size_t length = f[3];
                if (f[2] == kErrorReport) {
                    Console::line("error detected");
                    checkErrorReply(f.data());
                    QV_LOG_INFO << "error" << hexDump(f.data(), static_cast<unsigned>(f.size()));
                    char code[16];
                    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(LastError::code()));
                    Console::line(std::string("error code:") + code);
                    if (stopping) s_stopRequested.exchange(false);
                    // The copies counted so far are returned, not -1, so the caller learns of the
                    // printer's error from the last-error record.
                    return pageDone(count);
                }
                if (f[2] != kCopyReport) continue;
                ++count;
                counted = true;
                // Keeps the base right for the next page with dots: after two blank copies it
                // stands at 2, and those two are not counted again.
                if (length >= 2) m_pictureCount = f[4] << 8 | f[5];
                if (length == kLongReportData) Console::line(toHexString(f.data() + 6, 12));
                pushPrintedCopy(count, printPage, 0.0);
                if (count >= copies) break;
            }
            // Tested after the frames are read, so a page of 0 copies ends after its first poll.
            if (count >= copies) {
                Console::line("current page print finished");
                if (stopping) {
                    s_stopRequested.exchange(false);
                    endJob();
                }
                return pageDone(count);
            }
            idle = counted ? 0 : idle + 1;
            // With 240 polls of 50 ms the wait gives up after at least 12 seconds without a copy;
            // a stop adds one poll.
            if (idle < limit + (stopping ? 1 : 0)) continue;
            // Under a stop, silence is an expected end: the copies counted are returned and no
            // error is recorded.
            if (stopping) {
                s_stopRequested.exchange(false);
                return pageDone(count);
            }
            setPrintLastError(false, 22, "no pageNumber!");
            return pageDone(-1);
        }
    } catch (const std::exception& e) {
        Console::line(e.what());
        setPrintLastError(false, 23, "read pageNumber error!");
        // A lost port makes the result -1 even when some copies were counted; those stay in the
        // completed lists. Under a stop the count is returned instead.
        if (!stopping) return pageDone(-1);
        s_stopRequested.exchange(false);
        endJob();
        return pageDone(count);
    }
}

// R7Stop must be given the same flags, mutexes and condition that commitJob and printEmpty use.
// With a different print mutex, the cancel frame could land inside a blank page's sequence.
bool cR7V2::stopPrint() {
    return R7Stop::run(*this, {s_jobStarted, s_stopRequested, s_printing, g_r7V2PrintMutex, m_stopMutex, m_stopCondition,
                               [] { return s_awaitingPages.load(); }});
}
