#pragma once
#include <atomic>
#include <string>

#include "src/printer/CopyCountJob.h"
#include "src/printer/V2/cPrinterV2.h"

// The K52, K52U, W615 and W615U label printers (device type 8, 11.81 dots per mm) on the second
// protocol generation. The factory hands over the probe's type code (2050 K52U, 2051 W615, 2052
// W615U, any other K52); the RFID models (K52U, W615U) get the label's EPC with each page.
//
// The page job keeps its state in m_jobState: 0 no print start sent, 1 print start taken, 2 page
// sent and its copies awaited, 3 every copy reported, 5 stop requested, 6 paused (1, 3 and 6 let
// the next page go without a print start). A page goes out once with its copy count; the printer
// counts the copies on its page counter (0xA3), which the committing thread polls.
//
// Threads: commitJob runs on the print worker; stopPrint, pausePrint and endJob on request
// threads; settings and queries on any caller's thread and take none of the job's locks (every
// exchange holds the exchange lock, so their frames stay whole between a page's frames).
// The job itself (page head, copies counted, stop, print end) is the family's CopyCountJob; its
// print mutex serialises sending a page with the job's end and stop, and commitJob lets go of it
// before counting the copies.
class cK52V2 : public cPrinterV2 {
public:
    cK52V2();
    // Lets go of the port first, so that nothing waits on the job's locks once they are gone.
    ~cK52V2() override;

    static constexpr int kK52UCode = 2050;
    static constexpr int kW615UCode = 2052;
    static constexpr int kMaxCopies = 65535;
    // Where its status answer carries the report (data byte 10 not 0 once it is ready).
    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 14, .cap = 19, .power = 20, .paper = 21, .rfid = 22};

    // The generation's answers, the print mode's (open), the material's (0x3D) and the EPC's.
    const AnswerBook& answerBook() const override;
    // A new connection reads the connection information; an open port whose handshake succeeds
    // is taken as it is.
    bool connectPrinter(std::string name, int comPort) override;
    // Request threads. stopPrint: with copies awaited (state 2), cancel (0xDA), then, while the
    // committing thread still counts, up to 7 s for it to count the copies under way; print end in
    // any case. Always true.
    bool stopPrint() override;
    // stopPrint, then the paused state: the next page goes without a print start. True.
    bool pausePrint() override;

    // --- settings: true when the printer took the value; the reason in the last-error record ---
    bool setPrintLabelType(int labelType) override;  // 1, 2 or 5, answered 0x33
    bool setPrintDensity(int density) override;      // 1 to 15
    bool setPrintMode(int mode) override;            // 1 or 2 (0x2C)
    // The flag is not read; the material travels in one byte: 0..255, else -3, nothing sent.
    bool setPrintMaterial(bool enable, int material) override;

    // --- queries: false leaves the out value untouched ---
    bool getPrintMode(int* mode) override;        // basic information 14
    bool getPrintDensity(int* density) override;  // basic information 1
    bool getPrinterSn(std::string* serialNumber) override;  // five bytes, asked once
    // {"capStatus", "power", "paperStatus", "rfidStatus"} from answer bytes 19-22.
    bool getPrinterHighLevelInfo(std::string* json) override;
    // The model by m_typeCode; nothing is asked.
    std::string getConnectPrinter() override;
    float getPrinterDpi() override;

    // --- the page job ---
    // Print worker. Sends the held page once with its copy count (the EPC first on the RFID
    // models) and counts the copies the printer reports. The copies counted; 0 when the page
    // failed (reason in the record) or a stop is under way (nothing sent).
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    // Print end under the print mutex; false (state kept) when the printer refuses it.
    bool endJob() override;
    // Clears the last page number; sends nothing (the print start goes with the first page).
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;

    // --- this family's page commands ---
    bool qvSetPagePrint() override;
    // Status 0x0D: a tag on the label and no EPC sent: {false, 29, ...} at once.
    bool qvSetPageHighWidth(int height, int width) override;
    bool qvSetPageTerminal() override;

    // 0x70: hex text of a multiple of 4 digits, at most what a frame holds; one try.
    bool qvWriteEpc(const std::string& epc);
    // Counts page reports from `count` on until `copies` (state 3), a stop (unless stopping), or
    // no new report within the wait (30 s; a stop's count waits only for copies still coming).
    int waitPrintProgress(int printPage, int copies, bool stopping, int count);
    // Clears the record and the page, sends the print end; state 0 when the printer takes it.
    // The caller holds the print mutex.
    bool finishPrint() { return m_job.finishPrint(); }
    // 0xDA, written without reading an answer.
    void sendStopPrint();

    int jobState() const { return m_jobState.load(); }

private:
    friend class CopyCountJob<cK52V2>;
    static const CopyCountJob<cK52V2>::Row kJobRow;

    // The rows; false when one failed without a resend row.
    bool sendRows();
    // The rows and the page end.
    bool sendPageBody();
    void copyCounted(int count, int printPage);
    // The page counter is unknown at the print start and after the print end: a printer need not
    // start it again at 0.
    void counterForgotten();

    // The page counter's last value once a report of this print has shown it; until then each
    // new value counts as one copy. Atomic: a stop's print end forgets it on a request thread
    // while the committing thread may still be counting.
    std::atomic<int> m_lastPageNumber{0};
    std::atomic<bool> m_counterKnown{false};
    CopyCountJob<cK52V2> m_job{*this, kJobRow};
};
