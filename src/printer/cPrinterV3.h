#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/BasicInfoReader.h"
#include "src/printer/RowCommands.h"
#include "src/printer/StatusReport.h"
#include "src/printer/cPrinter.h"
#include "src/printer/processDataStruct.h"

// The base of the printers that speak the third protocol generation (K40, K6T/V9 and K805
// answering generation 3 or later to the handshake). Printing is paced by the printer: it
// states the longest page it prints in one pass with a copy count and the ready level to wait
// for (hardware information, 0xA5), and reports the copies it has printed since the print start
// (page status, 0xA3). Row frames are written without an answer except where a run ends a
// 200-row block or the page; there the printer says go on, send again from a row, or waits.
// Frames go through cPrinter's builder and command exchange; the connection is cPrinter's
// (COM<n> at 230400 8N1, 1000 ms time-outs, the connect handshake).
//
// Threads: operations run on their caller's thread. commitJob and updatePrintCount come from the
// print worker, stopPrint/pausePrint/resumePrint from request threads, the status report from
// the heartbeat. They meet through the family's two process-wide flags (stop requested, job
// started; shared by every third-generation object and by no other family), the object's
// print state m_jobState (0 running, 5 stopped, 6 paused), the job lists under m_jobMutex and
// the exchange lock, which keeps each exchange whole and a block-ending row frame together with
// its answer; the printer waits take it per poll, so a stop or a query gets in between.
class cPrinterV3 : public cPrinter {
public:
    // The hardware information of the printer (0xA5 answer, data bytes 0 to 5).
    struct HardwareInfo {
        uint8_t hwByte0 = 0;
        uint8_t hwByte1 = 0;
        int pageRowLimit = 0;    // a page of at most these rows goes once, with its copy count
        int readyThreshold = 0;  // the sender waits until the page status's ready level exceeds it
    };
    // Page-status record (0xA3 answer data): bytes 0-1 copies printed since the print start,
    // 4-5 the ready level, 6 the printer status (0 good).
    using PageStatus = std::array<uint8_t, 8>;

    static constexpr int kRunning = 0;  // m_jobState
    static constexpr int kStopped = 5;
    static constexpr int kPaused = 6;
    static constexpr int kBlockRows = 200;  // the printer answers where a block of rows ends
    static constexpr int kMaxField = 65535;  // 16-bit fields: sizes, copies, page count, rows
    // Rows and dot counts past their fields are recorded; a row and its six-byte head must fit
    // one frame; the pause question takes "send again from row".
    static constexpr RowCommands::Limits kRowLimits = {
        .indexLineMax = -1, .pauseLineMax = -1, .rowBytesMax = kMaxRowBytes, .rangeRecord = true, .resendWord = true};

    cPrinterV3();
    ~cPrinterV3() override;

    // --- the printer interface ---
    bool pausePrint() override;
    // Sends the resume (0xA6) once and reads its answer without judging it: the print state goes
    // back to running and the result is true whatever the printer says.
    bool resumePrint() override;
    bool stopPrint() override;
    // --- settings (one frame each; out-of-range values are refused with -3, nothing sent) ---
    bool setPrinterReset() override;
    bool setPrinterAutoShutDownTime(int time) override;  // 1..4
    bool setPrinterLanguageType(int language) override;  // 1 Chinese, 2 English
    bool setPrintLabelType(int labelType) override;      // 1..5
    bool setPrintSpeed(int speed) override;              // 1..5
    bool setPrintDensity(int density) override;          // -128..127, sent as its low byte
    bool setPrintMode(int mode) override;
    bool getPrintMode(int* mode) override;
    bool getPrintSpeed(int* speed) override;
    bool getPrintLabelType(int* labelType) override;
    bool getPrintDensity(int* density) override;
    bool getPrinterLanguageType(int* language) override;
    bool getPrinterAutoShutDownTime(int* time) override;
    bool getPower(int* level) override;
    bool setPrintPaper(int paper) override;               // 0..5
    unsigned char* receiveData() override;
    bool sendData(const unsigned char* data, int length) override;
    bool getSpeedScope(std::string* json) override;
    bool getDensityScope(std::string* json) override;
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override;
    // Prints the held page `copies` times, paced by the printer; the copies it counted.
    // Blocks for the page and its copies (print worker); see the class comment for stops. The
    // copies counted when the wait for them ends; on every earlier end, and when the page status
    // cannot be read in that wait, the printer's copy counter (0 unless it moved in this call).
    int32_t commitJob(int32_t printPage, int32_t copies, std::string epc) override;
    bool endJob() override;
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    bool startPage() override;
    bool endPage() override { return true; }
    bool updatePrintCount() override;
    bool isSupportRfid() override { return false; }

    // --- identity, status and the label roll (basic-information and status queries) ---
    bool getPrinterSn(std::string* serialNumber) override;      // ten lower-case hex digits
    bool getPrinterHardwareVersion(std::string* version) override;  // "1.05", asked once
    bool getMacAddress(std::string* mac) override;              // "00:1a:2b:3c:4d:5e", asked once
    // The status report {capStatus, paperStatus, power, rfidStatus} in the styled JSON form.
    bool getPrinterHighLevelInfo(std::string* json) override;
    bool getPrinterTagID(std::string* json) override;
    bool getPrinterTimes(std::string* json) override;
    bool getRfidPara(std::string* json) override;

    // --- firmware ---
    // Checks the versions, reads the file and its CRC, announces the update (0xF5) and serves the
    // blocks the printer asks for, with progress; blocks the caller for the whole transfer.
    bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                        std::string strHwVersion, int nPrinterType) override;
    // From another thread: stops a running update after the block in flight (up to 5 s).
    bool cancleUpdateFirmware() override;

    // --- the third generation's page commands (each one frame and its answer) ---
    virtual bool qvSetPrintAllTime();  // 0x01 print start with the job's page count
    virtual bool qvSetPagePrint();     // 0x03 page start
    // --- configuration and service commands (one frame each; an argument the frame cannot
    // carry writes its console line and sends nothing) ---
    virtual bool qvSetPageHighWidth(int height, int width);  // 0x13, 0..65535 each
    virtual bool qvSetPageHigh(int height);                  // 0x13
    virtual bool qvSetPrintCount(int count);                 // 0x15, 0..65535
    virtual bool qvSetEncodeKey(std::string key);            // 0x1C, 32 hex digits
    virtual bool qvSetMotorDrive();                          // 0x24
    virtual bool qvSetAutoPaperDelivery();                   // 0x25
    virtual bool qvSetHardwareVersion(std::string version);  // 0x29, "V1.02"
    virtual bool qvSetSnCode(std::string serialNumber);      // 0x2A, 10 hex digits
    virtual bool qvSetModifySenserLimit(uint8_t type, uint8_t first, uint8_t second);  // 0x2B, type 1 or 2
    // 0x50: the answer as text (up to its first zero byte, within the buffer); always true.
    virtual bool qvSetPhotocellData(std::string* out);
    virtual bool qvSetPrintTestPage();                       // 0x80
    // 0x83: row (0..65535), column (0..16777215), sendTimes (1..255) and the bytes of printData.
    // One exchange: true when byte 4 of what came (an error frame's too) is not 0.
    virtual bool qvSetPostionTransferMode(int row, int column, int sendTimes, std::string printData);
    // 0x84: count (1..255) blank rows from rowIndex. errorRow (the caller's, -1 before the call)
    // gets the row the printer wants the page again from; lastRecord: the page's last record.
    virtual bool qvSetBlankRow(int rowIndex, int count, int* errorRow, bool lastRecord);
    // 0x85: one bitmap row standing for `repeat` rows; dotCounts packs the three dot counts as
    // first*65536 + second*256 + third.
    virtual bool qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length,
                                       int* errorRow, bool lastRecord);
    // 0x86: asks the printer whether to go on after rowIndex (the buffer is not used).
    virtual bool qvAskAfterPause(int rowIndex, unsigned char* unused, int* errorRow);
    virtual bool qvSetWifiSsid(std::string ssid);           // 0xA0
    virtual bool qvSetWifiPassword(std::string password);   // 0xA1
    virtual bool qvSetCanclePrint();                        // 0xDA
    // 0xDC: the status answer (0xDD) into reply (capacity bytes); parameterType 1 or 2; ten tries.
    virtual bool qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply,
                                           size_t capacity = kReplyBufferSize);
    virtual bool qvSetPageTerminal();   // 0xE3 page end
    virtual bool qvSetPrintTerminal();  // 0xF3 print end
    // 0xF5: the firmware version ("4.01" as 04 01); more than four digits or a non-hex one is
    // refused with {false, 2, "Error hardware version format!"}.
    virtual bool qvSetUpdateFirmware(std::string version);
    virtual bool qvSetDiscannnect();    // 0xFE
    // 0xA3: the page status (three tries); on failure the record is filled with 0xFF.
    virtual bool getPrinterPageStatus(PageStatus& status);
    virtual bool waitPageNumber(int, int) { return false; }
    // 0xA5: the hardware information into info.
    virtual bool getPrinterHardwareInfo(HardwareInfo& info);
    // 0x13: page height and width in dots and the copy count of this pass.
    bool setPageInfo(int height, int width, int copies);

    // What each command takes as its answer (cPrinterV3Answers.cpp).
    const AnswerBook& answerBook() const override;

    // Clears the family's process-wide flags (tests that end jobs abruptly).
    static void resetFamilyFlags();

    // One single-exchange service command (defined beside its table).
    struct ServiceCommand;
    // One value read with the basic-information query: its type, the answer code it needs (-1:
    // any answer), the record of a failed query (null: the query's own) and of an answer of
    // another command.
    struct BasicQuery {
        uint8_t type;
        int answerCode;
        const char* queryFailText;
        const char* wrongAnswerText;
    };

protected:
    // Where the generation's status answer carries cover, power, paper and RFID.
    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 14, .cap = 13, .power = 14, .paper = 15, .rfid = 16};
    // The generation's book; withLanguage: with the language setting and reading (not the K40's);
    // status: where the model's status answer carries its report.
    static AnswerBook makeAnswerBook(bool withLanguage, const StatusReport::Bytes& status = kStatusBytes);
    // The status report (0xDC type 1) with the model's bytes.
    bool statusReport(const StatusReport::Bytes& at, std::string* json);

    // The family's print flags: process-wide, shared by every third-generation object only.
    static inline std::atomic<bool> s_stopRequested{false};
    static inline std::atomic<bool> s_jobStarted{false};

    std::array<uint8_t, 6> m_lastPageStatus{};  // the last page status that showed progress
    HardwareInfo m_hardwareInfo;
    int m_pageNumber = 0;       // the page commitJob was given
    int m_copiesCounted = 0;    // copies counted as printed during the current commitJob
    int m_copiesAwaited = 0;    // the copies the current commitJob waits for
    int m_jobPageCount = 0;     // startJob's page count; its low 16 bits go with the print start

private:
    bool endPrint(const char* begin, int state);
    bool runService(const ServiceCommand& c, const std::vector<uint8_t>& data);
    // The query's answer into reply (kReplyBufferSize bytes); false with the query's record.
    bool askBasic(const BasicQuery& q, unsigned char* reply);
    BasicInfoReader::Ask askFor(const BasicQuery& q);
    // Logs the reader's line, asks, and writes answer byte 4 through out.
    bool readByte(const char* log, const BasicQuery& q, int* out);
    // Writes a row frame; where the row ends a block (or the page) judges the printer's word.
    bool sendRowFrame(const std::vector<uint8_t>& frame, int next, bool lastRecord, int* errorRow, bool blankRow);
    // Waits (at most 30 s) for the printer to be ready again after a block, counting copies.
    bool waitForPrinter(bool blankRow);
    // The job was stopped or paused from another thread: a silent block end is left.
    bool jobEnded() const;
    // Counts the copies a page status shows beyond the last one (at most those awaited).
    void collectCopies(const PageStatus& status);
    // Sends the page's records from the first; a resend request restarts at its row.
    bool sendRecords(const std::vector<processDataStruct>& records);
    bool sendRecord(const processDataStruct& rec, int fromRow, bool last, int* errorRow);
    // Waits before the first page of a print until the printer is ready.
    bool waitUntilReady();
    // Waits for the page's copies; false when the page status could not be read (the record
    // says why), true for every other end.
    bool finalWait();
    void clearJobLists();
};
