#include "languages/GvrZ/PrinterQueryGvrZ.h"

PrinterQueryGvrZ::PrinterQueryGvrZ(Printer* printer, PrinterLanguage language) : PrinterQueryLanguage(printer, language, "PrinterQueryGvrZ") {}
