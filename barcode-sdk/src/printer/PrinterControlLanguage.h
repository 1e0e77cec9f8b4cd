// Control of a language part: every operation hands its arguments to the builder and returns its
// result unchanged (no check; no log line, not even when the part is made or destroyed). reservedControl is refused in every language, and
// cutPaper where the language has no cutter command; both with code 11 and no line.
#pragma once
#include "valdric/PartBinding.h"
#include "valdric/PrinterControl.h"

class PrinterControlLanguage : public PrinterControl {
public:
    PrinterControlLanguage(Printer* printer, PrinterLanguage language, const char* className, bool refusesCut = false);

    int printLabels(int sets, int copies) override;
    int feedLabel() override;
    int cutPaper() override;
    int calibrateMedia() override;
    int rebootPrinter() override;
    int printSelfTest() override;
    int printConfiguration() override;
    int reservedControl() override;
    int pausePrinting() override;
    int resumePrinting() override;
    int cancelAllJobs() override;

protected:
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
    bool m_refusesCut;
};
