#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/V2/cPrinterV2.h"

// The R7 and R7T label printers (11.81 dots per mm) when they speak the second protocol
// generation. Each page goes out once with its copy count (0x15) and the printer prints the
// copies; blank rows above and below the printed area are not sent (the count above goes as
// 0x1E); the job's printed and total counts go with its first page (0x05). The copies are
// counted from the printer's page counter (0xA3), one entry in the job lists per copy with the
// length rows / 12.0. A page without any dot goes as a small blank page whose copies the
// printer reports unasked (0xE0). A stop is the printer's own cancel (0xDA 01), then the end.
// Label type 6 only; density sent as given; print mode 1 (sent) or 2 (nothing sent); a status
// report of cover, paper and RFID; a cached five-byte serial number.
//
// Threads: commitJob runs on the print worker; stopPrint (and pausePrint, which is stop) on a
// request thread; queries on others. Every frame goes through the exchange lock; a copy report
// that another exchange reads is set aside for the blank page's wait. The process-wide
// g_r7V2PrintMutex keeps a stop's cancel frame out of a blank page's sequence and wait.
class cR7V2 : public cPrinterV2 {
public:
    cR7V2();
    ~cR7V2() override;

    // The generation's answers, the job counts', the blank top's and the print mode's (all open),
    // and the blank page's copy reports (0xE0) that come unasked.
    const AnswerBook& answerBook() const override;

    // --- connection, settings, queries ---
    // The handshake on an open port, else a new port and its connection information.
    bool connectPrinter(std::string name, int comPort) override;
    bool setPrintLabelType(int labelType) override;  // 6 only (-3 before sending)
    bool setPrintDensity(int density) override;      // sent as its low byte; the printer judges
    bool setPrintMode(int mode) override;            // 1 sent (0x2C), 2 nothing sent, else -3
    bool getPrintMode(int* mode) override;           // 2, nothing sent
    // Five bytes as ten lower-case hex digits, asked once and then cached.
    bool getPrinterSn(std::string* serialNumber) override;
    // {"capStatus", "paperStatus", "rfidStatus"} from the status answer's bytes 21-23.
    bool getPrinterHighLevelInfo(std::string* json) override;
    // Refused with "no updateFirmware error!" when no update runs; else as the base. Blocks up
    // to 5 s.
    bool cancleUpdateFirmware() override;
    float getPrinterDpi() override;

    // --- job ---
    // Keeps both counts for the job's first page; nothing is sent.
    bool startJob(int32_t printedCount, int32_t remainCount) override;
    // Sends the stored page once for printQuantity copies (0..65535, else -3 before any frame)
    // and counts the copies from the page counter. Returns the copies counted; 0 for a refused
    // page or a pending stop; -1 for a lost handshake or a refused page end; a page without any
    // dot: printEmpty's result. Blocks for the whole page (up to 30 s without a new copy).
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    // Print end (0xF3); the page number and the remaining count start again at 0.
    bool endJob() override;
    // Without a job, or while another stop writes: true, nothing sent. Else the cancel frame
    // (under g_r7V2PrintMutex, so after a blank page under way), then the job's end; true. A
    // failed write: {false, 23, "send stop print error!"}, false, the family's stop flag
    // lowered again. Any request thread.
    bool stopPrint() override;
    bool qvSetPageHighWidth(int height, int width) override;  // 5 tries, 50 ms, 100 ms pauses
    bool qvSetPageTerminal() override;                       // 35 tries, 15 ms, 100 ms pauses

    // --- the R7's own pieces ---
    // A page without any dot: a 60-row, 30-dot blank page with 30 blank rows announced and the
    // copy count; the copies are counted from the printer's unasked reports (0xE0), each listed
    // with length 0.0. Returns the copies counted (also after an error report, which goes to
    // the last-error record); -1 when a command failed, no report came for 240 polls
    // ({false, 22, "no pageNumber!"}) or the port failed. Holds g_r7V2PrintMutex throughout.
    int32_t printEmpty(int32_t printPage, int32_t copies);
    // Polls the page counter and lists each new page number as one more copy of printPage,
    // from count on, until target copies (m_jobState 3) or, keepWaiting false, after one new
    // number. Returns the copies counted; stops early when the counter shows nothing new for
    // 30 s ({false, 22, "get page number timeout!"}) or the query fails.
    int32_t waitPrintProgress(bool keepWaiting, int32_t printPage, int32_t target, bool stopping, int32_t count);
    // 0x05: the printed count and the job's whole, each as its low 16 bits.
    bool sendCount(int printedCount, int remainCount);
    // 0x1E: the blank rows cut from the top of the page.
    bool qvSendEmtyRowCount(int rows);

    static constexpr int kMaxCopies = 65535;
    // Where its status answer carries cover, paper and RFID (no power, nothing asked again).
    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = -1, .cap = 21, .power = -1, .paper = 22, .rfid = 23};
    // The blank page's wait: polls of 50 ms without a new copy before it gives up.
    static constexpr int kEmptyPageIdlePolls = 240;

protected:
    int32_t m_jobPrintedCount = 0;
    int32_t m_jobRemainCount = 0;
    // Raised while a page's copies are awaited so that a stop waits for the wait to end; never
    // raised by this class, so a stop goes straight on to the job's end.
    static std::atomic<bool> s_awaitingPages;

private:
    // The end of a page on any way out: printing lowered, result passed through.
    static int32_t pageDone(int32_t result);
    // Takes what came (inbox and port) into m_reportBuffer; false when the port is gone.
    bool readReports();

    // Bytes of copy reports that have begun to arrive, kept from one poll to the next.
    std::vector<uint8_t> m_reportBuffer;
    // Rows of the last page from its first to its last printed row (0: no dot): what each copy
    // is long. The stored page keeps its own height.
    int m_printedRows = 0;
    // m_pictureCount is where this page's counter stands: read before the page end, at 0 or
    // reported. Until then each new number counts as one copy. The commit's thread.
    bool m_counterAnchored = false;
};
