#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/printer/cPrinter.h"
#include "src/printer/wyPrinter/PageBitmap.h"
#include "src/printer/wyPrinter/WyPrinterServices.h"

// The printer object of the label printers installed as spooler queues ("K68 Label Printer",
// "K33 Label Printer", "Z9 Ododu Zidarur"): no serial protocol; pages and settings go through
// the label drawing library Tolvprint and the print spooler. The object's name is the queue's
// shown name; a selection may rename it on another thread, so it is read through name().
//
// Threads: commitJob runs on the print worker and polls the spooler; stopPrint comes from a
// request thread and waits for it. They meet only through the family's three process-wide
// atomic flags (job started, printing, stop requested), which every object of the family shares:
// a stop reaches the running job of any of them. The page lists are appended under m_jobMutex.
class wyPrinter : public cPrinter {
public:
    // Model names of the family, as the spooler names their queues.
    static const std::vector<std::string>& modelNames();

    explicit wyPrinter(WyPrinterServices& services = WyPrinterServices::library());
    ~wyPrinter() override;

    // Opens the queue in Tolvprint (the port is not used); false with 22 when it cannot.
    bool connectPrinter(std::string name, int comPort) override;
    // Closes Tolvprint's printer when it is still the one this object opened. Always true.
    bool closePrinterConnect() override;
    // Prints an image file `count` times; false with 22 "print image error!".
    bool printImg(const char* imagePath, int count, int a, int b, int c) override;
    bool printImg2(const char*, int, int, int, int) override { return true; }
    // Asks the running page to stop at its next check and waits (500 ms rounds, more for taller
    // pages) until it has; false when no job runs, a stop is already under way, or the page
    // does not stop in time.
    bool stopPrint() override;
    bool setPrintLabelType(int labelType) override;
    bool setPrintSpeed(int speed) override;
    bool setPrintDensity(int density) override;
    bool setPrintMode(int) override { return true; }
    bool getPrintMode(int* mode) override;
    bool getDeviceType(std::string* modelName) override;
    bool getPrinterHighLevelInfo(std::string*) override { return true; }
    bool getDensityScope(std::string* json) override;
    // bitmap: a PageBitmap** (the caller's pointer). Takes the page over, clearing the caller's
    // pointer; a page still held from before is freed. Refused with 22 "startPage first!"
    // while a 1-bit raster is stored (the caller keeps its bitmap then).
    bool drawImageBitmap(void* bitmap, int32_t height, int32_t width) override;
    // Prints the held page `copies` times, each as one Tolvprint job, waiting after each until
    // the spooler has let it go; the copies printed. Frees the page.
    int32_t commitJob(int32_t printPage, int32_t copies, std::string epc) override;
    bool endJob() override;
    // Starts a job: our earlier jobs still queued on the printer are deleted.
    bool startJob(int32_t pageCounter, int32_t pagesLeft) override;
    bool startPage() override { return true; }
    bool endPage() override { return true; }
    bool isSupportRfid() override { return false; }

private:
    enum class SpoolerWait { Gone, Stopped, TimedOut };
    struct Setting;
    SpoolerWait waitForSpooler();
    int32_t printCopies(int32_t printPage, int32_t copies);
    bool writeSetting(const Setting& setting, int value);
    // Label size in hundredths of a millimetre of a page side in dots (8 dots a millimetre).
    static int hundredthsOf(int dots);

    WyPrinterServices& m_services;
    std::unique_ptr<PageBitmap> m_bitmap;
    std::vector<uint32_t> m_grayPalette;  // 256 grey entries while connected
    std::string m_openedName;             // the name this object opened in Tolvprint
};
