#include "languages/GvrZ/PrinterConfigureGvrZ.h"

PrinterConfigureGvrZ::PrinterConfigureGvrZ(Printer* printer, PrinterLanguage language) : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrZ") {}
