#pragma once
#include "printer/PrinterQueryLanguage.h"

// PrinterQuery of the GvrT language.
class PrinterQueryGvrT : public PrinterQueryLanguage {
public:
    PrinterQueryGvrT(Printer* printer, PrinterLanguage language);
};
