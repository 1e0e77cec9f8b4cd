#include "languages/GvrZ/PrinterConfigureGvrZ.h"

// GvrZ has every operation of the configuration part, as the shared code does it.
PrinterConfigureGvrZ::PrinterConfigureGvrZ(Printer* printer, PrinterLanguage language)
    : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrZ", {}) {}
