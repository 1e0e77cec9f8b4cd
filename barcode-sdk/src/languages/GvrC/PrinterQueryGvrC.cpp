#include "languages/GvrC/PrinterQueryGvrC.h"

PrinterQueryGvrC::PrinterQueryGvrC(Printer* printer, PrinterLanguage language) : PrinterQueryLanguage(printer, language, "PrinterQueryGvrC") {}
