#pragma once
#include <string>

#include "src/printer/CopyCountJob.h"
#include "src/printer/k40Printer/Ck40Printer.h"

// The K52, K52U, W615 and W615U label printers (device type 8, 11.81 dots per mm) on the
// first-generation frame protocol. The model follows from the type code the factory hands over
// (0x0802 K52U, 0x0803 W615, 0x0804 W615U, any other K52). It speaks the model family's command
// layer with rows of its own: every setting the printer knows (density as its low byte, label
// types 1, 2 and 5, print mode, material, paper, power-off time, language, factory reset), the
// basic-information getters, a five-byte serial number, the four-key status report from the
// 24-byte status answer, and the family's RFID consumable queries with counts times 10.
//
// The page job keeps its state in the object: m_jobState (0 idle, 1 print started, 2 page sent
// and its copies awaited, 3 every copy reported, 5 cancel requested; written by exchange only).
// The job itself (page head, copies counted, stop, print end) is the family's CopyCountJob; its
// print mutex serialises the sending of a page with the job's end and stop. The job lists'
// m_jobMutex stands alone.
//
// Threads: operations run on their caller's thread. Settings and queries take none of the job's
// locks; each exchange takes the exchange lock itself, so a query may come between two frames of
// a page.
class Ck52Printer : public Ck40Printer {
public:
    Ck52Printer();
    // Lets go of the port first, so that nothing waits on the job's locks once they are gone.
    ~Ck52Printer() override;
    static const gen1::Params& k52Params();
    // The K40's book, the K52's own settings and page commands, its copy and reset reports.
    const AnswerBook& answerBook() const override;

    // The device type of the family.
    static constexpr int kDeviceType = 8;
    // Type codes of the RFID models, which get the label's EPC with each page.
    static constexpr int kK52UCode = 0x0802;
    static constexpr int kW615UCode = 0x0804;

    // --- settings: true when the printer took the value; the reason in the last-error record ---
    // Any value: its low byte is sent and the printer judges it.
    bool setPrintDensity(int density) override;
    // 1, 2 or 5; others {false, -3, "no support by printer!"}, nothing sent.
    bool setPrintLabelType(int labelType) override;
    // 1 or 2; others {false, -3, "error nMode scope(1~2)!!"}, nothing sent.
    bool setPrintMode(int mode) override;
    // The flag is ignored; material 0..255 (one byte), others refused with -3, nothing sent.
    bool setPrintMaterial(bool enable, int material) override;
    // 0..5 sent (0 included); others {false, -3, "error setPrintPaper scope(1~5)!!"}.
    bool setPrintPaper(int paper) override;
    // 1 (Chinese) or 2 (English), one try; any status but 0 is taken.
    bool setPrinterLanguageType(int language) override;
    // Power-off time (1..4), factory reset: the first generation's own bodies.

    // --- queries: false leaves the out value untouched ---
    bool getPrintMode(int* mode) override;  // basic-info type 14, answer 0x4E
    bool getPrinterLanguageType(int* language) override;
    // Density, label type, power-off time, hardware version, power, usage counters, tag records
    // and RFID data (counts times 10), the status report, and the serial number (ten lower-case
    // hex digits at every firmware, cached): the model family's bodies with the K52's rows.
    // The model name by m_typeCode; nothing is asked.
    std::string getConnectPrinter() override;
    // Asks the printer (0xDC 03).
    bool isSupportRfid() override;
    bool getMacAddress(std::string* mac) override;
    bool cancleUpdateFirmware() override;

    // --- the page job: the printer prints the copies and reports each one (0xE0) ---
    // Clears the last reported page number; sends nothing (print start goes with the first page).
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    // Both wait for a page being sent or a stop (the print mutex): the page is not pulled away.
    bool startPage() override;
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override;
    // Sends the held page once with its copy count (the K52U and W615U write the EPC first),
    // then waits for the printer's copy reports and lists each copy. The copies reported; 0 when
    // the page failed (the reason in the last-error record) or a stop is under way. Print worker
    // thread; holds the print mutex while the page is sent, not while the copies print.
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    // Print end under the print mutex; false (state kept) when the printer refuses it.
    bool endJob() override;
    // Request threads. With copies awaited (state 2): cancel (0xDA), then, while the committing
    // thread still counts, up to 7 s for it to collect the copies under way; print end in any
    // case. True.
    bool stopPrint() override;
    bool pausePrint() override;  // a pause ends the print: stopPrint

    // --- frames of the page job (true: the printer took it; the reason in the record) ---
    // 0x15, 0..65535 copies; one try.
    bool qvSetPrintCount(int count);
    // 0x70: hex text of a multiple of 4 digits, at most a frame's worth; one try.
    bool qvWriteEpc(const std::string& epc);
    // 0xDA, written without an answer.
    void qvSetCanclePrint();
    // Print end: clears the record and the page, sends 0xF3; state 0 on success. The caller
    // holds the print mutex.
    bool terminalPrint() { return m_job.finishPrint(); }
    // Counts the printer's copy reports of the page just sent, from `start` on, until `copies`
    // (state 3), an error report, a cancel (unless stopping) or max(120, rows / 5) polls
    // without a new copy. The count reached. Committing thread; takes the exchange lock per poll.
    int waitPrintProgress(int printPage, int copies, bool stopping, int start);

    // The job state (see the class comment). Any thread.
    int jobState() const { return m_jobState.load(); }

    static constexpr int kMaxCopies = 65535;
    static constexpr uint8_t kCopyReport = 0xE0;
    static constexpr uint8_t kResetReport = 0xC6;  // the printer's own reset, only logged

protected:
    friend class CopyCountJob<Ck52Printer>;
    static const CopyCountJob<Ck52Printer>::Row kJobRow;

    // Handles one complete frame read during the wait; true when the wait ends with it.
    bool takeReport(const std::vector<uint8_t>& frame, int printPage, int copies, int& count);
    // This generation's steps of the job (its row).
    void dropOldReports();
    void forgetLastPage() { m_lastPageNumber.store(0); }
    // The rows and the page end.
    bool sendRows();
    // The copies the page's exchanges met reported, from the inbox, as the wait counts them: a
    // host that reads late finds them, and the printer's error behind them, in the page end's
    // own read. Committing thread; takes the exchange lock.
    void countReportsMet(int printPage, int copies);

    CopyCountJob<Ck52Printer> m_job{*this, kJobRow};
    // Report bytes not handled yet, across the polls of a page (the committing thread only).
    std::vector<uint8_t> m_reportBuffer;
};
