#pragma once
#include "printer/PrinterConfigureLanguage.h"

// PrinterConfigure of the GvrT language.
class PrinterConfigureGvrT : public PrinterConfigureLanguage {
public:
    PrinterConfigureGvrT(Printer* printer, PrinterLanguage language);
};
