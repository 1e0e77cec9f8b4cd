#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/cPrinter.h"

// The printer object of a first-generation printer with the generic command set: job start,
// page image, the page pipeline that sends a stored page as frames once per copy, job end and a
// stop that waits for the pipeline; the settings, queries, raw data and firmware update.
//
// Threads: every operation runs on its caller's thread. commitJob runs on the print worker while
// stopPrint/pausePrint come from request threads; they meet only through the family's three
// process-wide atomic flags (stop requested, printing, job started). cancleUpdateFirmware meets a
// running update through the atomic m_updating / m_cancelUpdate.
class CqvPrinter : public cPrinter {
public:
    CqvPrinter();
    ~CqvPrinter() override;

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
    bool qvSetPageHigh(int height);           // 0x13 page size in rows
    bool qvSetBlankRow(int rowIndex, int count);  // 0x84, no answer except at a 200-row mark
    // 0x85: one bitmap row standing for `repeat` rows; dotCounts packs the three counts as
    // first*65536 + second*256 + third.
    bool qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length);
    bool qvAskAfterPause(int rowIndex);       // 0x86 pause question
    bool qvSetPageTerminal();                 // 0xE3 page end
    bool qvSetPrintTerminal();                // 0xF3 print end
    // 0xDC status query; parameterType 1 or 2; the answer lands in reply (kReplySize bytes).
    bool qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply);
    bool qvSetUpdateFirmware(const std::string& version);  // 0xF5 firmware update start

    // Firmware-version text "4.01" as the two bytes of the update start (04 01); false when the
    // text has no '.', a non-hex digit or more than four digits.
    static bool firmwareVersionBytes(const std::string& version, uint8_t out[2]);

    static constexpr int kReplySize = 512;
    static constexpr int kReadSize = 128;
    // Rows a page may have: the page size and row indexes travel in two bytes.
    static constexpr int kMaxRows = kMaxPageRows;

    // Table rows of the commands, settings and getters (defined beside their tables).
    struct AckCommand;
    struct BasicGetter;

protected:
    // --- firmware steps (also the pieces other printer classes reuse) ---
    bool readFirmwareFile(const std::string& fileName, const std::string& crcText);
    bool checkFirmwareVersion(const std::string& strSwVersion, const std::string& strHwVersion, int nPrinterType);
    int writeCrcCommand(const uint8_t* command, const uint8_t* data, int n);
    int writeXorBlockCommand(const uint8_t* command, const uint8_t* data, int n);
    bool sendFirmwareData();
    bool sendFirmwareDataXor();
    bool updateFirmwareWithCrc(const std::string& fileName, const std::string& strSwVersion,
                               const std::string& strCrc);
    bool updateFirmwareNoCrc(const std::string& fileName, const std::string& strSwVersion);

private:

    bool runAcknowledged(const AckCommand& c, const std::vector<uint8_t>& data);
    bool finishWindow(int end, bool logHex);
    bool sendRowFrame(const std::vector<uint8_t>& frame, int end, int windowTimeoutMs, bool logHex);
    bool firmwareGate(double threshold, const char* text);
    bool runBasicGetter(const BasicGetter& g, unsigned char* answer);
    bool sendBlocks(bool withCrc);
    int writeFirmwareFrame(const std::vector<uint8_t>& frame);
    void freeFirmware();
};
