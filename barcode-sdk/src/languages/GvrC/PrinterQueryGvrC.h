#pragma once
#include "printer/PrinterQueryLanguage.h"

// PrinterQuery of the GvrC language.
class PrinterQueryGvrC : public PrinterQueryLanguage {
public:
    PrinterQueryGvrC(Printer* printer, PrinterLanguage language);
};
