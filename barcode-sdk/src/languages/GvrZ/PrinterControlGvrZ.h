#pragma once
#include "printer/PrinterControlLanguage.h"

// PrinterControl of the GvrZ language.
class PrinterControlGvrZ : public PrinterControlLanguage {
public:
    PrinterControlGvrZ(Printer* printer, PrinterLanguage language);
};
