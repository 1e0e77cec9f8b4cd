#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/k40Printer/Ck40Printer.h"

// The R7 label printer (11.81 dots per mm) on the first-generation frame protocol, for type
// codes other than 0x0401 and firmware below 3.0. It speaks the K40 family's command layer with
// its own rows (tries, waits, texts) and its own job flags, and shapes each page before sending:
// blank rows above the printed area are cut and only their count goes out (0x1E), blank rows
// below it are dropped, rows of 41 dots or fewer go as dot positions (0x83), a page without any
// dot goes as a fixed blank page, and the job's label total reaches the printer on its first
// page (0x05). Each printed copy reports its length in millimetres (rows / 12.0).
//
// Threads: as CqvPrinter. commitJob runs on the print worker; stopPrint on a request thread; they
// meet only through the R7 family's flags. cancelFrontpanelUpdate meets a running update through
// the update flags.
class Cr7Printer : public Ck40Printer {
public:
    Cr7Printer();
    static const gen1::Params& r7Params();
    // The K40's control commands, settings and queries the R7 sends, and its own commands.
    const AnswerBook& answerBook() const override;

    // --- job ---
    // Also keeps pagesLeft as the job's label total, sent with the first page.
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    // Copies of the stored page, shaped as above; the copies printed. Failure lines go to
    // standard output.
    int32_t commitJob(int32_t printPage, int32_t printQuantity, std::string epc) override;

    // --- slots the K40 fills and the R7 leaves at cPrinter's default ---
    bool setPrinterAutoShutDownTime(int time) override;
    bool setPrintPaper(int paper) override;
    bool getPrinterAutoShutDownTime(int* time) override;
    bool getPower(int* level) override;
    bool isSupportRfid() override;  // asks the printer (0xDC 03)
    // CqvPrinter's: a second page before startPage is refused without the K40's log line.
    bool drawImage(unsigned char* raster, int32_t rows, int32_t width) override;

    // --- settings (out-of-range values: -3, nothing sent) ---
    bool setPrinterLanguageType(int language) override;  // 1 or 2, one try
    bool setPrintLabelType(int labelType) override;      // 6 only
    bool setPrintDensity(int density) override;          // 1..5
    bool setPrintMode(int mode) override;                // 2 only, nothing sent

    // --- queries ---
    bool getPrintMode(int* mode) override;  // 2, nothing sent
    bool getPrinterLanguageType(int* language) override;
    float getPrinterDpi() override { return dpi300(); }

    // --- firmware ---
    // The front-panel program: file and CRC, start command 0xF7, the same transfer as the
    // firmware. The cached version texts stay.
    bool updateFrontpanel(std::string fileName, std::string version, std::string crc) override;
    bool cancelFrontpanelUpdate() override { return cancleUpdateFirmware(); }

    // --- the R7's own commands ---
    bool sendCount(int total);             // 0x05: the job's label total, its low 16 bits
    bool qvSendEmtyRowCount(int count);    // 0x1E: blank rows cut from the top
    // 0x83: one row given as the indexes of its dots, standing for `repeat` rows; answered only
    // at a 200-row mark (read up to 10 times, 500 ms apart).
    bool qvSetPostionTransferMode(int rowIndex, int dotCount, int repeat, const std::vector<uint8_t>& positions);
    // The dot indexes of one row, two bytes each, high byte first, leftmost dot first.
    static std::vector<uint8_t> encodeDotPositions(const unsigned char* row, int bytes);
    // A page without any dot: per copy a 60-row blank page with 30 blank rows announced.
    int32_t printEmpty(int32_t printPage, int32_t printQuantity);

    // Rows with fewer dots than this go as dot positions.
    static constexpr int kPositionRowDots = 42;

protected:
    int stopRows() const override { return m_printedRows; }

private:
    // Connect handshake, and on the job's first page the print start and the total.
    bool openPage();
    void copyPrinted(int32_t printPage, double lengthMm);

    int32_t m_jobTotal = 0;
    // Rows from the first to the last printed row of the last page: what the printer prints and
    // what a stop sizes its wait by. The stored page keeps its own height for the next copy.
    std::atomic<int> m_printedRows{0};  // written by the job, read by a stop from another thread
};
