#pragma once
#include "printer/PrinterQueryLanguage.h"

// PrinterQuery of the GvrE language.
class PrinterQueryGvrE : public PrinterQueryLanguage {
public:
    PrinterQueryGvrE(Printer* printer, PrinterLanguage language);
};
