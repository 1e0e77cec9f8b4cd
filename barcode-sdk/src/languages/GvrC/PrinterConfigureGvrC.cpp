#include "languages/GvrC/PrinterConfigureGvrC.h"

PrinterConfigureGvrC::PrinterConfigureGvrC(Printer* printer, PrinterLanguage language) : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrC") {}
