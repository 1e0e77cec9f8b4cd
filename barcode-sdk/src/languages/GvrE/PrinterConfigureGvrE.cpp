#include "languages/GvrE/PrinterConfigureGvrE.h"

PrinterConfigureGvrE::PrinterConfigureGvrE(Printer* printer, PrinterLanguage language) : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrE") {}
