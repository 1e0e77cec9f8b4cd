// The configuration part of a printer: lasting settings, stored files, clock and counter.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API PrinterConfigure {
public:
    // This base class has no field for language, so a subclass that needs it later must keep it
    // itself.
    PrinterConfigure(Printer* printer, PrinterLanguage language);
    virtual ~PrinterConfigure();
    PrinterConfigure(const PrinterConfigure&) = delete;
    PrinterConfigure& operator=(const PrinterConfigure&) = delete;

    virtual void restoreDefaults() = 0;
    virtual void deleteFile(const char* file_name) = 0;
    virtual void formatFlash() = 0;
    // The month comes first, then day and year. All six arguments are int, so a call with day and
    // month swapped still compiles.
    virtual void setClock(int month, int day, int year, int hour, int minute, int second) = 0;
    virtual void setPrintSpeed(int speed) = 0;
    virtual void setDensity(int density) = 0;
    virtual void setPaperMode(int mode) = 0;
    virtual void setTearOffset(int offset) = 0;
    virtual void setPrintPara(int mode, int method, int value) = 0;
    virtual void setLabelOffset(int shift, int top) = 0;
    virtual void setPrintDirection(int direction) = 0;
    // The one operation here that returns a value; the void ones give the caller no result to
    // test.
    virtual int bindPrinter(unsigned int unused) = 0;
    virtual void StartingCounter(bool flag) = 0;
    virtual void StopCounting() = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

private:
    // getPrinter hands this out without a check.
    Printer* m_printer;
};
