#pragma once
#include "printer/PrinterConfigureLanguage.h"

// PrinterConfigure of the GvrC language.
class PrinterConfigureGvrC : public PrinterConfigureLanguage {
public:
    PrinterConfigureGvrC(Printer* printer, PrinterLanguage language);
};
