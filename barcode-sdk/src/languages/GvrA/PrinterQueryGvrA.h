#pragma once
#include "printer/PrinterQueryLanguage.h"

// PrinterQuery of the GvrA language.
class PrinterQueryGvrA : public PrinterQueryLanguage {
public:
    PrinterQueryGvrA(Printer* printer, PrinterLanguage language);
};
