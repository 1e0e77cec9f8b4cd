#include "languages/GvrA/PrinterQueryGvrA.h"

PrinterQueryGvrA::PrinterQueryGvrA(Printer* printer, PrinterLanguage language) : PrinterQueryLanguage(printer, language, "PrinterQueryGvrA") {}
