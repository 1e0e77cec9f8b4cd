#include "languages/GvrZ/PrinterQueryGvrZ.h"

// What GvrZ does differently from the other languages in queries.
PrinterQueryGvrZ::PrinterQueryGvrZ(Printer* printer, PrinterLanguage language)
    : PrinterQueryLanguage(printer, language, "PrinterQueryGvrZ",
                           {.formatNames = QueryTraits::DropExtension,
                            .extendedStatus = true,
                            .formatExtension = true}) {}
