#pragma once
#include "printer/PrinterConfigureLanguage.h"

// PrinterConfigure of the GvrZ language.
class PrinterConfigureGvrZ : public PrinterConfigureLanguage {
public:
    PrinterConfigureGvrZ(Printer* printer, PrinterLanguage language);
};
