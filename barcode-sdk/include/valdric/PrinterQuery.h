// The query part of a printer: status, stored files, memory, settings, versions, counters.
// One subclass per command language. Every operation runs on the caller's thread, exchanges
// commands with the printer through its builder and throws an ExceptionSDK pointer on failure
// (11 where the language lacks the query). Slot order is part of the interface.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/Records.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API PrinterQuery {
public:
    PrinterQuery(Printer* printer, PrinterLanguage language);
    virtual ~PrinterQuery();
    PrinterQuery(const PrinterQuery&) = delete;
    PrinterQuery& operator=(const PrinterQuery&) = delete;

    virtual void getPrinterStatus(tagPrinterStatus* printer_status) = 0;
    virtual void getPrinterStatusEX(tagPrinterStatus* printer_status) = 0;
    virtual PrinterLanguage getPrinterLanguage() = 0;
    virtual unsigned int isReadyToPrint() = 0;
    virtual unsigned int isPaused() = 0;
    virtual unsigned int isPaperOut() = 0;
    virtual unsigned int isPaperNearOut() = 0;
    virtual unsigned int isHeadTooHot() = 0;
    virtual unsigned int isHeadOpened() = 0;
    virtual unsigned int isReceiveBufferFull() = 0;
    virtual unsigned int isRibbonOut() = 0;
    virtual unsigned int isRibbonNearOut() = 0;
    virtual unsigned int isCutterError() = 0;
    virtual unsigned int isPrinterBusy() = 0;
    virtual unsigned int hasOtherError() = 0;
    // Two calls: with null results only *need_bytes is reported; then the caller passes a buffer
    // of that many bytes with *need_bytes still holding its size. When the printer's answer grew
    // meanwhile, what fits is copied, *need_bytes is the size needed and code 10 is thrown.
    virtual void getFormatFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) = 0;
    virtual void getFormatFileContent(const char* file_name, char* content, unsigned int* content_bytes,
                                      unsigned int* need_bytes) = 0;
    virtual void getImageFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) = 0;
    virtual void getFontFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) = 0;
    virtual void getRemainingMemory(unsigned int* flash_bytes, unsigned int* ram_bytes) = 0;
    virtual void getPrinterSetting(tagPrinterSetting* printer_setting) = 0;
    virtual char* getPrinterName(char* printer_name) = 0;
    virtual unsigned int getPrintSpeed() = 0;
    virtual int getPrintDensity() = 0;
    virtual int getPaperMode() = 0;
    virtual int getResolution() = 0;
    virtual int getSensorMode() = 0;
    virtual int getLabellength() = 0;
    virtual char* getFirmwareVersion(char* buf) = 0;
    virtual char* getSerialNumber(char* buf) = 0;
    virtual char* getSDKVersion(char* buf) = 0;
    virtual int getTearOffset() = 0;
    virtual int getPrintMode() = 0;
    virtual int getPrintMethod() = 0;
    virtual int getPrintVerticalOffset() = 0;
    virtual int getPrintHorizontalOffset() = 0;
    virtual int getPrintDirection() = 0;
    virtual int getPrintPcsNum(bool listen_only) = 0;
    virtual int readCount(int* count, int* second_count, char* status_flags) = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

private:
    Printer* m_printer;
};
