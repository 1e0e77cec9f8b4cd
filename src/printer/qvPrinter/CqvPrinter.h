#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/BasicInfoReader.h"
#include "src/printer/RowCommands.h"
#include "src/printer/StatusReport.h"
#include "src/printer/cPrinter.h"
#include "src/printer/qvPrinter/Gen1Params.h"

// The printer object of a first-generation printer with the generic command set: job start,
// page image, the page pipeline that sends a stored page as frames once per copy, job end and a
// stop that waits for the pipeline; the settings, queries, raw data and firmware update.
//
// The command layer and the pipeline are read from a gen1::Params: the first generation's model
// family derives from this class through Ck40Printer, each class with rows of its own.
//
// Threads: every operation runs on its caller's thread. commitJob runs on the print worker while
// stopPrint/pausePrint come from request threads; they meet only through the family's three
// process-wide atomic flags (stop requested, printing, job started). cancleUpdateFirmware meets a
// running update through the atomic m_updating / m_cancelUpdate.
class CqvPrinter : public cPrinter {
public:
    CqvPrinter();
    // A model class: its own command rows, pipeline numbers and job flags.
    explicit CqvPrinter(const gen1::Params& params);
    static const gen1::Params& defaultParams();
    ~CqvPrinter() override;
    // The answer every command of the generic first-generation printer takes (its book).
    const AnswerBook& answerBook() const override;
    // The rows of the control commands every first-generation class sends (print start and end,
    // page start, size and end, update start): judged by their status byte, the code open.

    // --- job ---
    bool stopPrint() override;
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    bool startPage() override;
    bool endPage() override { return true; }
    bool updatePrintCount() override { return true; }
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override;
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;
    bool endJob() override;

    // --- settings ---
    bool setPrinterReset() override;
    bool setPrinterAutoShutDownTime(int time) override;
    bool setPrinterLanguageType(int language) override;
    bool setPrintLabelType(int labelType) override;
    bool setPrintSpeed(int speed) override;
    bool setPrintDensity(int density) override;
    bool setPrintMode(int mode) override;
    bool setPrintPaper(int paper) override;

    // --- queries and raw data ---
    bool getPrintMode(int* mode) override;
    bool getPrintSpeed(int* speed) override;
    bool getPrintLabelType(int* labelType) override;
    bool getPrintDensity(int* density) override;
    bool getPrinterLanguageType(int* language) override;
    bool getPrinterAutoShutDownTime(int* time) override;
    bool getPrinterSn(std::string* serialNumber) override;
    bool getPrinterHardwareVersion(std::string* version) override;
    bool getPower(int* level) override;
    unsigned char* receiveData() override;
    bool sendData(const unsigned char* data, int length) override;
    bool getPrinterHighLevelInfo(std::string* json) override;
    bool getSpeedScope(std::string* json) override;
    bool getDensityScope(std::string* json) override;
    bool getMacAddress(std::string* mac) override;
    bool isSupportRfid() override { return false; }

    // --- firmware ---
    bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                        std::string strHwVersion, int nPrinterType) override;
    bool cancleUpdateFirmware() override;

    // --- the first-generation command set: one frame each, outcome in the last-error record ---
    bool qvSetPrintAllTime();                 // 0x01 print start
    bool qvSetPagePrint();                    // 0x03 page start
    bool qvSetPageHigh(int height);           // 0x13 page size: rows (and the page width, per class)
    bool qvSetPageHighWidth(int height, int width);
    bool qvSetBlankRow(int rowIndex, int count);  // 0x84, no answer except at a 200-row mark
    // 0x85: one bitmap row standing for `repeat` rows; dotCounts packs the three counts as
    // first*65536 + second*256 + third.
    bool qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length);
    // 0x86 pause question; its first try under hold when that still holds the exchange lock.
    bool qvAskAfterPause(int rowIndex, RowCommands::Hold* hold = nullptr);
    bool qvSetPageTerminal();                 // 0xE3 page end
    bool qvSetPrintTerminal();                // 0xF3 print end
    // 0xDC status query; parameterType 1 or 2; the answer lands in reply (kReplySize bytes).
    bool qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply);
    bool qvSetUpdateFirmware(const std::string& version);  // 0xF5 firmware update start

    // Firmware-version text "4.01" as the two bytes of the update start (04 01); false when the
    // text has no '.', a non-hex digit or more than four digits.
    static bool firmwareVersionBytes(const std::string& version, uint8_t out[2]);
    // The model family's form: the first '.' removed, hex digits padded on the left to a
    // multiple of four, the first two bytes ("4.01" 04 01, "12.345" 00 01); false without '.',
    // without digits or with a non-hex character.
    static bool leadingVersionBytes(const std::string& version, uint8_t out[2]);

    static constexpr int kReplySize = 512;
    static constexpr int kReadSize = 128;
    // Where its status answer (0xDD) carries the cover (reply byte 12) and the power (13, asked
    // again when 0).
    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 13, .cap = 12, .power = 13, .paper = -1, .rfid = -1};
    // Rows a page may have: the page size and row indexes travel in two bytes.
    static constexpr int kMaxRows = 65535;

    using AckCommand = gen1::AckCommand;
    using RetrySetting = gen1::RetrySetting;
    using SingleSetting = gen1::SingleSetting;
    using BasicGetter = gen1::BasicGetter;

protected:
    bool runAcknowledged(const AckCommand& c, const std::vector<uint8_t>& data);
    // How a row frame that ends a 200-row window waits for the printer's word.
    struct RowWindow {
        int timeoutMs;      // write (and read) time-out of the frame
        int reads;          // looks for the word
        int pauseMs;        // pause between two empty looks (the exchange lock is let go)
        bool drainFirst;    // bytes waiting before the frame are read and dropped
        bool consoleError;  // an error word goes to standard output in hex (else the log)
    };
    // Writes a row frame; at a window's end reads and judges the printer's word. gate: a pending
    // last error stops the frame before it is written.
    bool sendRowFrame(const std::vector<uint8_t>& frame, int end, const RowWindow& window, bool gate = true);
    // The start command of an update (0xF5 or, for a front panel, 0xF7) with the version bytes.
    bool sendUpdateStart(uint8_t command, const std::string& version);
    // Writes a failure line of the pipeline where the class writes them, and clears printing.
    void jobFailed(const char* line);
    // The pause after a row record, at 1 ms timer resolution.
    void rowPause(int repeat, int blank);
    // Counts a printed copy: the class's page-done line and the page lists.
    void copyDone(int32_t printPage);
    gen1::JobFlags& flags() const { return *m_params.flags; }
    // Rows a stop sizes its wait by: the last page's.
    virtual int stopRows() const { return m_pageRows; }
    bool runRetrySetting(const RetrySetting& s, int value) { return SettingExchange::runRetry(*this, s, value); }
    bool runSingleSetting(const SingleSetting& s, int value) { return SettingExchange::runSingle(*this, s, value); }
    bool firmwareGate(double threshold, const char* text);
    bool runBasicGetter(const BasicGetter& g, unsigned char* answer);
    // The power level and the label type without the info lines this class writes before them
    // (the model classes that write none).
    bool readPower(int* level);
    bool readLabelType(int* labelType);
    // The getter's gate and query as the reader asks them.
    BasicInfoReader::Ask askFor(const BasicGetter& g);
    bool sendBlocks(bool withCrc);
    int writeFirmwareFrame(const std::vector<uint8_t>& frame);

private:
    const gen1::Params& m_params;
};
