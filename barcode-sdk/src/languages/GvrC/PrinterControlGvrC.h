#pragma once
#include "printer/PrinterControlLanguage.h"

// PrinterControl of the GvrC language.
class PrinterControlGvrC : public PrinterControlLanguage {
public:
    PrinterControlGvrC(Printer* printer, PrinterLanguage language);
};
