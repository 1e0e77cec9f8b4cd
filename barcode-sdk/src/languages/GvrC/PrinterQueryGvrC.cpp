#include "languages/GvrC/PrinterQueryGvrC.h"

// What GvrC does differently from the other languages in queries.
PrinterQueryGvrC::PrinterQueryGvrC(Printer* printer, PrinterLanguage language)
    : PrinterQueryLanguage(printer, language, "PrinterQueryGvrC",
                           {.refused = QueryTraits::FormatContent | QueryTraits::Counters}) {}
