#pragma once
#include "printer/PrinterControlLanguage.h"

// PrinterControl of the GvrA language.
class PrinterControlGvrA : public PrinterControlLanguage {
public:
    PrinterControlGvrA(Printer* printer, PrinterLanguage language);
};
