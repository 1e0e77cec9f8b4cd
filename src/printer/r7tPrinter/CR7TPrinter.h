#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "src/control/PrintMutexes.h"
#include "src/printer/R7Stop.h"
#include "src/printer/k40Printer/Ck40Printer.h"

// The R7T label printer (11.81 dots per mm) on the first-generation frame protocol: an R7 of
// type code 0x0401, or of firmware 3.0 on. It sends each page once with a copy count (0x15) and
// lets the printer print the copies; the printer reports each finished copy with an unasked
// frame 0xE0, and every report reaches the page lists with the page's length in millimetres
// (rows / 12.0). Blank rows above and below the printed area are cut (their count above goes
// as 0x1E), the job's totals go with its first page (0x05, 4 bytes), a page without any dot
// goes as a fixed blank page, and a stop sends the printer's own cancel (0xDA 01).
//
// Its command layer, settings and queries are the K40's with the rows and differences of this
// class: the K40M5Q's command rows and paper texts, label type 6 only, density as given, print
// mode 1 (sent) or 2 (nothing sent), the language, the K40M5Q's cached MAC address, a three-key
// status report, RFID counters in tens. The speed stays unsupported, as on the K40.
//
// Threads: commitJob runs on the print worker; stopPrint (and pausePrint, which is stop) on a
// request thread. They meet through the R7T family's flags and the report wait: commitJob
// clears the wait and notifies under the report-wait mutex on every way out, so a stop never
// waits for a listener that has already gone. The process-wide hMutexR7TPrint keeps a cancel
// frame out of a blank page's sequence.
class CR7TPrinter : public Ck40Printer {
public:
    CR7TPrinter();
    ~CR7TPrinter() override;
    static const gen1::Params& r7tParams();
    // The K40's book, the R7T's own commands and its copy reports.
    const AnswerBook& answerBook() const override;

    // --- job ---
    // Keeps both counts for the job's first page (0x05); nothing is sent.
    bool startJob(int32_t printedCount, int32_t remainCount) override;
    // Sends the stored page once for printQuantity copies (0..65535, else -3 before any frame)
    // and listens for the printer's copy reports until all have come, the printer reports an
    // error, a stop ends it, or 12 s pass without a new report ({false, 22, "no pageNumber!"}).
    // Returns the count of the first report of the page; -1 when the connect or the page end
    // failed; 0 when another command failed. Blocks for the whole page.
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    // Print end (0xF3); the job is over whatever the printer answers.
    bool endJob() override;
    // Without a job: true, nothing sent. Else the cancel frame, then waits up to 13 s for a
    // listening commitJob to stop, then ends the job; true. Any request thread.
    bool stopPrint() override;

    // --- settings ---
    bool setPrinterLanguageType(int language) override;  // 1 or 2, one try
    bool setPrintLabelType(int labelType) override;      // 6 only
    bool setPrintDensity(int density) override;          // sent as given
    bool setPrintMode(int mode) override;                // 1 sent, 2 nothing sent

    // --- queries ---
    bool getPrintMode(int* mode) override;  // 2, nothing sent
    bool getPrinterLanguageType(int* language) override;
    // Basic-info type 13, cached for the life of the object (the K40M5Q's).
    bool getMacAddress(std::string* mac) override;
    float getPrinterDpi() override { return dpi300(); }
    bool isSupportRfid() override;  // asks the printer (0xDC 03)
    bool cancleUpdateFirmware() override;

    // --- the R7T's own commands ---
    bool qvSetPrintCount(int copies);                   // 0x15
    bool qvSendEmtyRowCount(int rows);                  // 0x1E, blank rows cut from the top
    bool sendCount(int printedCount, int remainCount);  // 0x05, low 16 bits of each
    // A page without any dot: a 60-row blank page with 30 blank rows announced, the copies
    // counted by the printer. Holds hMutexR7TPrint throughout.
    int32_t printEmpty(int32_t printPage, int32_t printQuantity);

    // Silence after which a page's reports are given up, and the longest a stop waits for the
    // listener (both through the clock seam).
    static constexpr uint32_t kReportSilenceMs = 12000;
    static constexpr uint32_t kStopWaitMs = R7Stop::kStopWaitMs;
    static constexpr int kMaxCopies = 65535;

private:
    // Connect handshake, and on the job's first page the print start and the totals: 1 ready,
    // 0 the print start or the totals failed, -1 no connection.
    int openPage();
    // Copy reports after the page end, each pushed to the page lists once; see commitJob. A
    // blank page gives -1 (not the count) when the reports stop coming.
    int32_t listenForReports(int32_t printPage, int32_t copies, double lengthMm, bool blankPage);
    // A failure line of the pipeline, printing cleared; returns result.
    int32_t failed(const char* line, int32_t result);
    // A failed page end, -1: the copies its exchange met reported (a host that reads late finds
    // them, and the printer's error behind them, in the page end's own read) were printed, and
    // are pushed to the page lists first.
    int32_t pageEndFailed(int32_t printPage, double lengthMm);
    // The report-wait flag, set and cleared under its mutex (cleared with a notify).
    void setReportWait(bool on);
    // Appends the reports an exchange set aside, then the bytes waiting in the port, without
    // waiting. False when the port is gone or fails. Takes the exchange lock; the job's thread.
    bool readReports(std::vector<uint8_t>& out);

    int32_t m_printedCount = 0;
    int32_t m_jobRemain = 0;
    int m_printedRows = 0;
    std::mutex m_reportWaitLock;
    std::condition_variable m_reportWaitDone;
    bool m_reportWait = false;
};
