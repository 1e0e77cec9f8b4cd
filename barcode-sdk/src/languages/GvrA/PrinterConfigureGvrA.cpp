#include "languages/GvrA/PrinterConfigureGvrA.h"

// What GvrA does differently from the other languages in configuration.
PrinterConfigureGvrA::PrinterConfigureGvrA(Printer* printer, PrinterLanguage language)
    : PrinterConfigureLanguage(printer, language, "PrinterConfigureGvrA",
                               {.refused = ConfigureTraits::TearOffset | ConfigureTraits::LabelOffset | ConfigureTraits::Counter,
                                .printParaValue = true}) {}
