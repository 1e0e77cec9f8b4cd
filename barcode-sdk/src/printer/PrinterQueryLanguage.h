// Queries of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/PrinterQuery.h"
#include "valdric/PartBinding.h"

class PrinterQueryLanguage : public PrinterQuery {
public:
    PrinterQueryLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

    void getPrinterStatus(tagPrinterStatus* printer_status) override;
    void getPrinterStatusEX(tagPrinterStatus* printer_status) override;
    PrinterLanguage getPrinterLanguage() override;
    unsigned int isReadyToPrint() override;
    unsigned int isPaused() override;
    unsigned int isPaperOut() override;
    unsigned int isPaperNearOut() override;
    unsigned int isHeadTooHot() override;
    unsigned int isHeadOpened() override;
    unsigned int isReceiveBufferFull() override;
    unsigned int isRibbonOut() override;
    unsigned int isRibbonNearOut() override;
    unsigned int isCutterError() override;
    unsigned int isPrinterBusy() override;
    unsigned int hasOtherError() override;
    void getFormatFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getFormatFileContent(const char* file_name, char* content, unsigned int* content_bytes, unsigned int* need_bytes) override;
    void getImageFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getFontFileName(char* file_names, unsigned int* file_count, unsigned int* need_bytes) override;
    void getRemainingMemory(unsigned int* flash_bytes, unsigned int* ram_bytes) override;
    void getPrinterSetting(tagPrinterSetting* printer_setting) override;
    char* getPrinterName(char* printer_name) override;
    unsigned int getPrintSpeed() override;
    int getPrintDensity() override;
    int getPaperMode() override;
    int getResolution() override;
    int getSensorMode() override;
    int getLabellength() override;
    char* getFirmwareVersion(char* buf) override;
    char* getSerialNumber(char* buf) override;
    char* getSDKVersion(char* buf) override;
    int getTearOffset() override;
    int getPrintMode() override;
    int getPrintMethod() override;
    int getPrintVerticalOffset() override;
    int getPrintHorizontalOffset() override;
    int getPrintDirection() override;
    int getPrintPcsNum(bool listen_only) override;
    int readCount(int* count, int* second_count, char* status_flags) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
