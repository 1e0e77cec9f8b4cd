#pragma once
#include "printer/PrinterControlLanguage.h"

// PrinterControl of the GvrT language.
class PrinterControlGvrT : public PrinterControlLanguage {
public:
    PrinterControlGvrT(Printer* printer, PrinterLanguage language);
};
