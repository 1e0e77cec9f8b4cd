// Control of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/PrinterControl.h"
#include "valdric/PartBinding.h"

class PrinterControlLanguage : public PrinterControl {
public:
    PrinterControlLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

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
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
