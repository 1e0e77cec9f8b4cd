// The control part of a printer: print, feed, cut, calibrate, reboot, test labels, pause, resume,
// cancel. Each operation hands its arguments to the builder and returns its result (0 sent or
// nothing to send, 2 unsupported, 3 refused value); code 11 where the part itself refuses.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API PrinterControl {
public:
    PrinterControl(Printer* printer, PrinterLanguage language);
    virtual ~PrinterControl();
    PrinterControl(const PrinterControl&) = delete;
    PrinterControl& operator=(const PrinterControl&) = delete;

    virtual int printLabels(int sets, int copies) = 0;
    virtual int feedLabel() = 0;
    virtual int cutPaper() = 0;
    virtual int calibrateMedia() = 0;
    virtual int rebootPrinter() = 0;
    virtual int printSelfTest() = 0;
    virtual int printConfiguration() = 0;
    virtual int reservedControl() = 0;
    virtual int pausePrinting() = 0;
    virtual int resumePrinting() = 0;
    virtual int cancelAllJobs() = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

private:
    Printer* m_printer;
};
