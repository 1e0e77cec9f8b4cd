#include "languages/GvrA/PrinterConfigureGvrA.h"

PrinterConfigureGvrA::PrinterConfigureGvrA(Printer* printer, PrinterLanguage language) : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrA") {}
