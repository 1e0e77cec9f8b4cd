#pragma once
#include "printer/PrinterConfigureLanguage.h"

// PrinterConfigure of the GvrE language.
class PrinterConfigureGvrE : public PrinterConfigureLanguage {
public:
    PrinterConfigureGvrE(Printer* printer, PrinterLanguage language);
};
