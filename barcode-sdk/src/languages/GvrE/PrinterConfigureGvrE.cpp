#include "languages/GvrE/PrinterConfigureGvrE.h"

// What GvrE does differently from the other languages in configuration.
PrinterConfigureGvrE::PrinterConfigureGvrE(Printer* printer, PrinterLanguage language)
    : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrE",
                               {.refused = ConfigureTraits::TearOffset | ConfigureTraits::LabelOffset | ConfigureTraits::Counter}) {}
