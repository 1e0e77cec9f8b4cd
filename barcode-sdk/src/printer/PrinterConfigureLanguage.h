// Configuration of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/PrinterConfigure.h"
#include "valdric/PartBinding.h"

class PrinterConfigureLanguage : public PrinterConfigure {
public:
    PrinterConfigureLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

    void restoreDefaults() override;
    void deleteFile(const char* file_name) override;
    void formatFlash() override;
    void setClock(int month, int day, int year, int hour, int minute, int second) override;
    void setPrintSpeed(int speed) override;
    void setDensity(int density) override;
    void setPaperMode(int mode) override;
    void setTearOffset(int offset) override;
    void setPrintPara(int mode, int method, int value) override;
    void setLabelOffset(int shift, int top) override;
    void setPrintDirection(int direction) override;
    int bindPrinter(unsigned int unused) override;
    void StartingCounter(bool flag) override;
    void StopCounting() override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
