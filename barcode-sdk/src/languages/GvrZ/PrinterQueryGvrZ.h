#pragma once
#include "printer/PrinterQueryLanguage.h"

// PrinterQuery of the GvrZ language.
class PrinterQueryGvrZ : public PrinterQueryLanguage {
public:
    PrinterQueryGvrZ(Printer* printer, PrinterLanguage language);
};
