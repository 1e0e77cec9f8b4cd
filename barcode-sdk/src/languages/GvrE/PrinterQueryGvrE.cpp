#include "languages/GvrE/PrinterQueryGvrE.h"

PrinterQueryGvrE::PrinterQueryGvrE(Printer* printer, PrinterLanguage language) : PrinterQueryLanguage(printer, language, "PrinterQueryGvrE") {}
