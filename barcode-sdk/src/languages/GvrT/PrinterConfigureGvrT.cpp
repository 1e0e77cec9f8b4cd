#include "languages/GvrT/PrinterConfigureGvrT.h"

// What GvrT does differently from the other languages in configuration.
PrinterConfigureGvrT::PrinterConfigureGvrT(Printer* printer, PrinterLanguage language)
    : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrT",
                               {.refused = ConfigureTraits::LabelOffset | ConfigureTraits::Counter}) {}
