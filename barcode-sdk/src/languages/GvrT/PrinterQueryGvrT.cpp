#include "languages/GvrT/PrinterQueryGvrT.h"

PrinterQueryGvrT::PrinterQueryGvrT(Printer* printer, PrinterLanguage language) : PrinterQueryLanguage(printer, language, "PrinterQueryGvrT") {}
