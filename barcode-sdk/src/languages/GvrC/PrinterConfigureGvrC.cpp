#include "languages/GvrC/PrinterConfigureGvrC.h"

// What GvrC does differently from the other languages in configuration.
PrinterConfigureGvrC::PrinterConfigureGvrC(Printer* printer, PrinterLanguage language)
    : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrC",
                               {.refused = ConfigureTraits::PrintPara | ConfigureTraits::LabelOffset | ConfigureTraits::Counter}) {}
