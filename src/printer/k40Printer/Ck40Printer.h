#pragma once
#include <string>

#include "src/printer/StatusReport.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

// The K40 label printer of device type code 0x0301 on the first-generation frame protocol, the
// reference of the first-generation model family. Its command layer and page pipeline are
// CqvPrinter's, read from the K40 rows (tries, time-outs, texts, pause, page-done line) and its
// own job flags: a stop reaches only K40 jobs. It adds the RFID consumable queries (tag records,
// usage counters, RFID parameters), the four-key status report and the CRC-checked firmware
// update shared by the model family.
//
// The family's other classes (Ck40M5QPrinter, Cr7Printer, CR7TPrinter) are siblings that derive
// from this one and override only the slots in which they differ from the K40; each brings its
// own rows and job flags. The slots the K40 leaves at cPrinter's default, which CqvPrinter fills
// for the generic printer, are set back here, in one place, for the whole family.
//
// Threads: as CqvPrinter. Caches are written without a lock by the caller's thread.
class Ck40Printer : public CqvPrinter {
public:
    Ck40Printer();
    static const gen1::Params& k40Params();
    // What each command of the K40 takes as its answer; each class of the family has its own.
    const AnswerBook& answerBook() const override;

    // --- slots at cPrinter's default: {false, -3, "no support!"}, nothing sent ---
    bool setPrinterLanguageType(int language) override;
    bool setPrintSpeed(int speed) override;
    bool getPrintSpeed(int* speed) override;
    bool getPrinterLanguageType(int* language) override;
    bool getMacAddress(std::string* mac) override;

    bool setPrintLabelType(int labelType) override;
    bool setPrintDensity(int density) override;
    bool setPrintPaper(int paper) override;
    bool getPrintDensity(int* density) override;
    bool getPower(int* level) override;  // no info line
    // A second page before startPage is refused with an error line.
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override;
    // Serial number: five bytes (10 hex digits) from firmware m_longSnFrom on, else four; cached.
    bool getPrinterSn(std::string* serialNumber) override;
    // {capStatus, paperStatus, power, rfidStatus} from the status answer at the class's
    // m_statusBytes; a recheck byte of 0 is asked once more before it is believed.
    bool getPrinterHighLevelInfo(std::string* json) override;
    // Tag records: requests 0x52 k (k = 1..10) until the end answer 0x63; the collected records'
    // JSON. Only the bytes an answer holds are taken.
    bool getPrinterTagID(std::string* json) override;
    // Usage counters (0x54): a silent printer is a failure {false, -1, timeout text}.
    bool getPrinterTimes(std::string* json) override;
    // RFID consumable parameters (0x1A), counts times m_rfidMultiplier.
    bool getRfidPara(std::string* json) override;
    bool isSupportRfid() override { return true; }
    // Dots per millimetre: 11.81 for the family's 300-dpi models (m_dpi300), else the core's.
    float getPrinterDpi() override;

    // The CRC-checked update of the model family: version check, file and CRC, start command,
    // the printer-paced transfer. A cancel left over from an earlier update is cleared first.
    bool updateFirmware(std::string fileName, std::string strSwVersion, std::string strCrc,
                        std::string strHwVersion, int nPrinterType) override;

    // Where a status answer (0xDD) carries the report's values, as reply bytes from the frame's
    // first 0x55; -1: not carried (the key is left out). recheck: a 0 there asks once more.
    using StatusBytes = StatusReport::Bytes;
    static constexpr StatusBytes kK40StatusBytes = {.recheck = 14, .cap = 13, .power = 14, .paper = 15, .rfid = 16};
    // The three-key report of the R7: no power, nothing asked again.
    static constexpr StatusBytes kR7StatusBytes = {.recheck = -1, .cap = 21, .power = -1, .paper = 22, .rfid = 23};
    // The K52's: data byte 10 not 0 once the report is ready; 15-18.
    static constexpr StatusBytes kK52StatusBytes = {.recheck = 14, .cap = 19, .power = 20, .paper = 21, .rfid = 22};

protected:
    // A sibling model class: its own rows and flags over the same layer.
    explicit Ck40Printer(const gen1::Params& params);

    // The MAC address (basic-info type 13, answer 0x4D) kept for the life of the object once
    // read, with no firmware gate.
    bool cachedMacAddress(std::string* mac);
    // The cancel of a running update of the model family.
    bool cancelFamilyUpdate();

    // What the family's classes set apart in their constructors (the K40's values here).
    const gen1::BasicGetter* m_densityGetter;
    StatusBytes m_statusBytes = kK40StatusBytes;
    // Firmware from which the serial number has five bytes; 0: every firmware (nothing asked).
    double m_longSnFrom = 4.0;
    bool m_dpi300 = false;
    int m_rfidMultiplier = 1;
    const gen1::RetrySetting* m_labelTypeSetting;
    const gen1::RetrySetting* m_paperSetting;
    const gen1::RetrySetting* m_densitySetting;
};
