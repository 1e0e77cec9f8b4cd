#pragma once
#include "printer/PrinterConfigureLanguage.h"

// PrinterConfigure of the GvrA language.
class PrinterConfigureGvrA : public PrinterConfigureLanguage {
public:
    PrinterConfigureGvrA(Printer* printer, PrinterLanguage language);
};
