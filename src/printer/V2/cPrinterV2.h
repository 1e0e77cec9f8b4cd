#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/printer/AckExchange.h"
#include "src/printer/BasicInfoReader.h"
#include "src/printer/StatusReport.h"
#include "src/printer/cPrinter.h"
#include "src/printer/processDataStruct.h"

// The base of the printers that speak the second protocol generation (protocol 2 in the
// handshake). It implements the printer interface for them and adds the generation's commands
// and page-pipeline primitives as virtual operations, one command each, so that the model
// classes can replace single commands. Every frame goes through cPrinter's command exchange.
//
// Threads: operations run on their caller's thread; the exchange lock of cPrinter keeps the
// frames of two threads apart. commitJob (print worker) and stopPrint (a request thread) meet
// only through the family's three process-wide print flags, shared by every second-generation
// object and apart from the first generation's: a stop reaches every job of this generation.
class cPrinterV2 : public cPrinter {
public:
    cPrinterV2();
    ~cPrinterV2() override;

    // --- the printer interface ---
    bool resumePrint() override { return true; }
    bool stopPrint() override;
    bool setPrinterReset() override;
    bool setPrinterAutoShutDownTime(int time) override;
    bool setPrinterLanguageType(int language) override;
    bool setPrintLabelType(int labelType) override;
    bool setPrintSpeed(int speed) override;
    bool setPrintDensity(int density) override;
    bool setPrintMode(int mode) override { return takeModeOne(mode); }
    bool getPrintMode(int* mode) override { return reportModeOne(mode); }
    bool getDeviceType(std::string* modelName) override;
    unsigned char* receiveData() override { return receiveRawData(); }
    bool sendData(const unsigned char* data, int length) override { return sendRawData(data, length); }
    bool getSpeedScope(std::string* json) override { return fixedSpeedScope(json); }
    bool getDensityScope(std::string* json) override { return fixedDensityScope(json); }
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override {
        return keepPageRaster(raster, rows, width);
    }
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    bool endJob() override;
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    bool startPage() override {
        releasePageRaster();
        return true;
    }
    bool endPage() override { return true; }
    bool cancleUpdateFirmware() override { return cancelRunningUpdate("updateFirmware error!"); }
    // The update with the file CRC (0x90 answer, 0x91 CRC, CRC-checked blocks), every time; the
    // version caches are emptied first, and a cancel left over from an earlier update cleared.
    bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                        std::string strHwVersion, int nPrinterType) override;
    bool setPrintPaper(int paper) override;
    // --- queries (basic information, status report, consumables) ---
    bool getPrintSpeed(int* speed) override;
    bool getPrintLabelType(int* labelType) override;
    bool getPrintDensity(int* density) override;
    bool getPrinterLanguageType(int* language) override;
    bool getPrinterAutoShutDownTime(int* time) override;
    bool getPower(int* level) override;
    // Four-byte serial number, asked every time.
    bool getPrinterSn(std::string* serialNumber) override;
    bool getPrinterHardwareVersion(std::string* version) override;
    bool getMacAddress(std::string* mac) override;
    // {"capStatus", "power"} from the 0xDD answer's data bytes 8 and 9.
    bool getPrinterHighLevelInfo(std::string* json) override;
    bool getRfidPara(std::string* json) override;
    bool getPrinterTagID(std::string* json) override;
    bool getPrinterTimes(std::string* json) override;
    bool updatePrintCount() override { return true; }
    bool isSupportRfid() override { return false; }

    // --- the operations this generation adds ---
    // Firmware version "major.minor" (minor two digits), cached until an update; false when the
    // printer gives none (nothing recorded beyond the query's own record).
    virtual bool getSoftwareVersion(std::string& version);
    // Empties the version caches: the next queries ask the printer.
    void forgetVersions();
    // Five connection-information queries (0xDC [03] -> 0xDE): hardware and firmware versions
    // into their caches, the head mode into m_headMode. Always false; the connection stands.
    bool readConnectInfo();
    // Writes a frame without reading an answer (reply and readSize are not used).
    virtual bool writeCommand(const std::vector<uint8_t>& frame, unsigned char* reply, int readSize, int timeoutMs);
    // Handshake 03 + C1 [02]: true when the printer answers C2 with generation 1 or 2.
    bool qvSetConnect() override;
    virtual bool qvSetPrintAllTime();                       // 0x01 print start
    virtual bool qvSetPagePrint();                          // 0x03 page start
    virtual bool qvSetPageHighWidth(int height, int width); // 0x13 height and width
    virtual bool qvSetPageHigh(int height);                 // 0x13 height only
    virtual bool qvSetPrintCount(int copies);               // 0x15
    virtual bool qvSetEncodeKey(std::string key);           // 0x1C, 32 hex digits
    virtual bool qvSetMotorDrive();                         // 0x24
    virtual bool qvSetAutoPaperDelivery();                  // 0x25
    virtual bool qvSetHardwareVersion(std::string version); // 0x29, "V1.02"
    virtual bool qvSetSnCode(std::string serialNumber);     // 0x2A, 10 hex digits
    virtual bool qvSetModifySenserLimit(uint8_t type, uint8_t first, uint8_t second);  // 0x2B
    // Basic-information query 0x40 of the given type into reply (kReplyBufferSize bytes,
    // cleared by the caller); the answer's command is left to the caller to judge.
    virtual bool qvGetPrinterBasicInfo(int type, unsigned char* reply);
    virtual bool qvSetPhotocellData(std::string* answer);   // 0x50
    virtual bool qvSetPrintTestPage();                      // 0x80
    virtual bool qvSetPostionTransferMode(int rowIndex, int count, int repeat, std::string rowData);  // 0x83
    // 0x84: blank rows, written without an answer except at a pause point (a 200-row mark or the
    // last run). False with resendRow set: the printer wants the rows again from there.
    virtual bool qvSetBlankRow(int rowIndex, int count, int* resendRow, bool lastRun);
    // 0x85: one bitmap row repeated `repeat` times; dotCounts packs the three set-bit counts.
    virtual bool qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length,
                                       int* resendRow, bool lastRun);
    // 0x86 pause question for the window ending at lastRow; sets resendRow on a resend request.
    virtual bool qvAskAfterPause(int lastRow, unsigned char* unused, int* resendRow);
    virtual bool qvSetWifiSsid(std::string name);           // 0xA0
    virtual bool qvSetWifiPassword(std::string password);   // 0xA1
    virtual bool qvSetCanclePrint();                        // 0xDA
    // 0xDC status query (type 1 or 2); the 0xDD answer is left in reply (kReplyBufferSize).
    virtual bool qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply);
    virtual bool qvSetPageTerminal();                       // 0xE3 page end
    virtual bool qvSetPrintTerminal();                      // 0xF3 print end
    virtual bool qvSetUpdateFirmware(std::string version);  // 0xF5, "1.02" -> 01 02
    virtual bool qvSetDiscannnect();                        // 0xFE
    // Page counter 0xA3: the four data bytes of its answer (number big-endian first).
    virtual bool getPrinterPageStatus(uint8_t* status);
    // Polls the page counter (every 50 ms, up to `seconds`) until it shows a new page number.
    // The commit's thread (m_counterWasZero with it).
    virtual bool waitPageNumber(int* pageNumber, int seconds);
    // The copies a page counter that moved from last to page stands for: a poll that comes late
    // sees two copies at once. Only a counter anchored by this print (read at 0, or reported)
    // says how many; else one. At least one, never more than the `left` copies of the page.
    static int copiesCounterMovedBy(bool anchored, int last, int page, int left);
    // The page counter read after a page's rows, before its page end, when none of the page's
    // copies can have begun: the wait counts every copy from it, however late its first poll.
    // Nothing when the printer did not answer it (nothing recorded: the wait then counts each
    // new number as one copy) or the exchange failed (its record stands, and the page end, which
    // tests it first, fails on it). The commit's thread, one exchange per try (3 tries).
    std::optional<int> counterBeforePageEnd();

    // The print flags back to their load-time state (tests).
    static void resetPrintFlags();

    // One command of the retried exchange (the table rows live beside their callers).
    using RetryCommand = AckExchange::Row;
    // One command of the single exchange.
    struct SingleCommand;
    // The firmware version for a gate: a failed query leaves no pending error (the gate passes
    // and the command it guards still goes out). False when the version is unknown.
    bool versionForGate(std::string& version);
    // One getter of the basic-information query.
    struct BasicGetter;

    // Row records of one copy that may go out, resends included: this many times the page's.
    static constexpr int kRowSendsPerRecord = 4;

    // What the generation's printers take as each command's answer (the model classes that send
    // commands of their own add their rows). Any thread.
    const AnswerBook& answerBook() const override;

protected:
    // The rows of the commands every class of this generation sends, beside the shared handshake,
    // row words and consumables.
    static const AnswerBook::Rows& generationRows();

    static std::atomic<bool> s_jobStarted;
    static std::atomic<bool> s_printing;
    static std::atomic<bool> s_stopRequested;

    // Runs a retried command with data; reply: the caller's buffer (kReplyBufferSize) or null
    // for a fresh one per try; firstLine replaces the row's first log line.
    bool runRetry(const RetryCommand& c, const std::vector<uint8_t>& data, unsigned char* reply = nullptr,
                  const std::string* firstLine = nullptr) {
        return AckExchange::run(*this, c, data, reply, firstLine);
    }
    bool runSingle(const SingleCommand& c, const std::vector<uint8_t>& data);
    // The basic-information query of one getter into answer (kReplyBufferSize, cleared here);
    // a failed query or another command's answer records the getter's failure.
    bool runBasicGetter(const BasicGetter& g, unsigned char* answer);
    // The getter's query as the reader asks it.
    BasicInfoReader::Ask askFor(const BasicGetter& g);
    // A getter whose value is the answer's first data byte; value written only on success.
    bool byteGetter(const BasicGetter& g, int* value);
    // The serial number as `bytes` lower-case hex pairs; cached: answered from m_serialNumber
    // once it is filled.
    bool readSerialNumber(std::string* text, int bytes, bool cached);
    // The status report (0xDC type 1) with the model's bytes.
    bool statusReport(const StatusReport::Bytes& at, std::string* json);
    // Where the generation's status answer carries the cover (reply byte 12) and the power (13).
    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 13, .cap = 12, .power = 13, .paper = -1, .rfid = -1};
    // The connect of the models that read the connection information after a new connection
    // (an open port that answers the handshake is taken as it is).
    bool connectReadingInfo(int comPort);
    // The page size command; failureOnStdout: its last-try line goes to standard output.
    bool sendPageSize(int height, int width, bool failureOnStdout);
    // The page size command with a row of the model's own (firstLine: its first log line).
    bool sendPageSize(int height, int width, const RetryCommand& row, const std::string& firstLine);
    // The page end polled quickly (35 tries, 15 ms port time-out, 100 ms after a time-out or a
    // refusal) for the models whose printer prints the copies itself; failureOnStdout: the line
    // after the last try goes to standard output.
    bool sendQuickPageEnd(bool failureOnStdout);
    // Sends a page's runs in order: blank runs (0x84) and bitmap rows (0x85, the row's bytes at
    // rows + startRow * stride), pausing pauseMs(run) after each. A printer that asks for the
    // rows again from a run's first row gets them from there; a row no run starts at is passed
    // over. False when a run fails without such a request, or after kRowSendsPerRecord sends
    // per run in all ({false, 22, "too many resend requests!"}). Caller's thread.
    bool sendPageRuns(const std::vector<processDataStruct>& records, const unsigned char* rows, size_t stride,
                      const std::function<uint32_t(const processDataStruct&)>& pauseMs);

    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    std::array<uint8_t, 4> m_lastPageStatus{0xFF, 0xFF, 0xFF, 0xFF};
    // The counter read 0 in the last wait before its new page number: it counts from none.
    bool m_counterWasZero = false;

private:
    bool sendRows(const std::vector<uint8_t>& frame, int end, bool lastRun, int windowTimeoutMs, bool blank,
                  int* resendRow);
    int32_t printCopies(int32_t printPage, int32_t printQuantity);
    // 0xA3 with its three tries: kSendOk with the four data bytes in status (may be null),
    // kSendNoFrame when no try got an answer of four bytes (nothing recorded), or the exchange's
    // failure (kSendRefused, kSendPortFailed; its record stands).
    int askPageCounter(uint8_t* status);
};
