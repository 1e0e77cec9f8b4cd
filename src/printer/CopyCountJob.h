#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/CopyCountWait.h"
#include "unit/log/Log.h"

// The K52 family's page job, the same on both protocol generations: a page goes out once with
// its copy count under the print mutex, the committing thread counts the copies without it, and
// a stop cancels the copies not begun and lets the one under way be counted before the print end.
//
// The printer keeps its frames and lets this class reach them (and its m_jobState, m_pictureData,
// m_typeCode, m_pageRows, m_pageWidth) as a friend; what its generation does otherwise stands in
// its Row. The job states are the printer's: 0 idle, 1 print started, 2 copies awaited, 3 every copy
// counted, 5 stop requested. Lock order: the print mutex, then the stop mutex.
template <class Printer>
class CopyCountJob {
public:
    enum State { kIdle = 0, kStarted = 1, kAwaitingCopies = 2, kAllCopies = 3, kCancelling = 5 };
    static constexpr uint32_t kStopWaitMs = 7000;

    // What sets one generation apart beyond its frames.
    struct Row {
        const char* name;            // the class name its log lines carry
        const char* pageInStopLine;  // logged when a page comes while a stop is under way; nullptr: none
        // A count that failed before any copy ends the print (state 0: the next page starts it
        // again) instead of leaving the copies awaited.
        bool failedCountEndsPrint;
        void (Printer::*pageHeadOpening)();  // before each page's connect handshake; nullptr: none
        void (Printer::*printStarted)();     // once the printer took the print start; nullptr: none
        void (Printer::*printEnding)();      // first thing of the print end
        bool (Printer::*sendPageBody)();     // the rows and the page end; false with the reason recorded
        // After a body that failed: counts the copies its reads met reported (the printer's error
        // behind them refuses the page end); nullptr: none.
        void (Printer::*countReportsMet)(int printPage, int copies) = nullptr;
        // Counts the copies of the page just sent from `count` on; see the printer's.
        int (Printer::*waitPrintProgress)(int printPage, int copies, bool stopping, int count);
        void (Printer::*sendStopPrint)();  // the cancel frame, no answer read
    };

    CopyCountJob(Printer& printer, const Row& row) : m_p(printer), m_row(row) {}

    // Print worker. The page head, the body, then the copies counted (see waitPrintProgress);
    // 0 when the page failed (the reason recorded) or a stop is under way. Holds the print mutex
    // while the page is sent, not while the copies print.
    int32_t commit(int32_t printPage, int32_t copies, const std::string& epc) {
        if (m_p.m_jobState.load() == kCancelling) {
            if (m_row.pageInStopLine) QV_LOG_INFO << m_row.pageInStopLine;
            return 0;
        }
        std::unique_lock<std::mutex> printLock(m_printMutex);
        if (!m_p.m_pictureData) {
            QV_LOG_ERROR << "drawImage first!";
            Printer::setPrintLastError(false, 22, "drawImage first!");
            m_p.m_jobState.exchange(kIdle);
            return 0;
        }
        if (!sendPageHead(copies, epc)) {
            m_p.m_jobState.exchange(kIdle);
            return 0;
        }
        if (!(m_p.*m_row.sendPageBody)()) {
            if (m_row.countReportsMet) (m_p.*m_row.countReportsMet)(printPage, copies);
            return 0;
        }
        m_countWait.begin();
        m_p.m_jobState.exchange(kAwaitingCopies);
        printLock.unlock();

        const int n = countCopies(printPage, copies);
        m_countWait.end();
        return n;
    }

    // Request threads. With copies awaited (state 2): the cancel, then, while the committing
    // thread still counts, up to 7 s for it to count the copies under way; the print end in any
    // case. Always true.
    bool stop() {
        std::lock_guard<std::mutex> printLock(m_printMutex);
        QV_LOG_INFO << m_row.name << " stopPrint begin";
        int counting = kAwaitingCopies;
        if (m_p.m_jobState.compare_exchange_strong(counting, kCancelling)) {
            (m_p.*m_row.sendStopPrint)();
            // The wait holds no exchange lock: the counting thread keeps polling meanwhile. A
            // count that already ran out (state 2 left behind) has nobody to wait for.
            m_countWait.waitForEnd(platform::Clock::scaled(kStopWaitMs));
        }
        m_p.m_jobState.exchange(kCancelling);
        finishPrint();
        m_p.m_jobState.exchange(kIdle);
        QV_LOG_INFO << "stopPrint end";
        return true;
    }

    // Print end under the print mutex; false (state kept) when the printer refuses it.
    bool end() {
        QV_LOG_INFO << m_row.name << "::endJob begin";
        std::lock_guard<std::mutex> lk(m_printMutex);
        const bool ok = finishPrint();
        QV_LOG_INFO << m_row.name << "::endJob end";
        return ok;
    }

    // Clears the record and the page, sends the print end; state 0 when the printer takes it.
    // The caller holds the print mutex.
    bool finishPrint() {
        (m_p.*m_row.printEnding)();
        // A failure the page left must not hold back the print end.
        Printer::setPrintLastError(true, 0, "no error!");
        m_p.releasePageRaster();
        if (!m_p.qvSetPrintTerminal()) return failed("terminal print error!");
        m_p.m_jobState.exchange(kIdle);
        return true;
    }

    // Serialises a page being sent with the job's end and stop.
    std::mutex& printMutex() { return m_printMutex; }

private:
    static bool failed(const char* line) {
        QV_LOG_ERROR << line;
        return false;
    }

    // The steps before the body; false with the reason recorded.
    bool sendPageHead(int copies, const std::string& epc) {
        // The copy count travels in two bytes.
        if (copies < 0 || copies > Printer::kMaxCopies) {
            Printer::setPrintLastError(false, -3, "print count out of range!");
            return failed("print count out of range!");
        }
        if (m_row.pageHeadOpening) (m_p.*m_row.pageHeadOpening)();
        if (!m_p.qvSetConnect()) {
            Printer::setPrintLastError(false, 23, "printer connect error!");
            return failed("printer connect error!");
        }
        if (m_p.m_jobState.load() == kIdle) {
            if (!m_p.qvSetPrintAllTime()) return failed("set print all time fail!");
            m_p.m_jobState.exchange(kStarted);
            if (m_row.printStarted) (m_p.*m_row.printStarted)();
        }
        if (!m_p.qvSetPagePrint()) return failed("set page print error!");
        const bool rfidModel = m_p.m_typeCode == Printer::kK52UCode || m_p.m_typeCode == Printer::kW615UCode;
        if (rfidModel && !epc.empty() && !m_p.qvWriteEpc(epc)) return failed("set EPC error!");
        if (!m_p.qvSetPageHighWidth(m_p.m_pageRows, m_p.m_pageWidth)) return failed("set page high error!");
        if (!m_p.qvSetPrintCount(copies)) {
            // Whatever refused it, the page must not fail as a success.
            if (LastError::code() == 0) Printer::setPrintLastError(false, 22, "printer command timeout or refuse!");
            return failed("PrintCount error!");
        }
        return true;
    }

    // The copies of the page just sent, as commit returns them.
    int countCopies(int printPage, int copies) {
        int n = (m_p.*m_row.waitPrintProgress)(printPage, copies, false, 0);
        if (m_row.failedCountEndsPrint && n <= 0 && LastError::pending()) {
            Printer::setPrintLastError(false, LastError::code(), LastError::text());
            m_p.m_jobState.exchange(kIdle);
            return n;
        }
        if (m_p.m_jobState.load() == kCancelling) {
            // A stop came: the copies the printer still finishes are counted before it is told.
            n = (m_p.*m_row.waitPrintProgress)(printPage, copies, true, n);
            m_p.m_jobState.exchange(kIdle);
        }
        // Otherwise state 2 or 3 stays: a count that ran out part way leaves state 2 (the printer
        // may still print the rest), and a later stop cancels them without waiting for this thread.
        return n;
    }

    Printer& m_p;
    const Row& m_row;
    std::mutex m_printMutex;
    std::mutex m_stopMutex;                   // the second generation's m_cancelMutex
    std::condition_variable m_stopCondition;  // the second generation's m_cancelCondition
    // The stop waits on it only while the committing thread counts a page's copies.
    CopyCountWait m_countWait{m_stopMutex, m_stopCondition};
};
