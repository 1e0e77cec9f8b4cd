#include "languages/GvrT/PrinterConfigureGvrT.h"

PrinterConfigureGvrT::PrinterConfigureGvrT(Printer* printer, PrinterLanguage language) : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrT") {}
