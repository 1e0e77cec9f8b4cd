#pragma once
#include "printer/PrinterControlLanguage.h"

// PrinterControl of the GvrE language.
class PrinterControlGvrE : public PrinterControlLanguage {
public:
    PrinterControlGvrE(Printer* printer, PrinterLanguage language);
};
