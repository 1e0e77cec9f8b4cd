#include "languages/GvrE/PrinterQueryGvrE.h"

// What GvrE does differently from the other languages in queries.
PrinterQueryGvrE::PrinterQueryGvrE(Printer* printer, PrinterLanguage language)
    : PrinterQueryLanguage(printer, language, "PrinterQueryGvrE",
                           {.refused = QueryTraits::FormatContent | QueryTraits::Counters,
                            .formatNames = QueryTraits::CutCrLf,
                            .imageNames = QueryTraits::CutCrLf,
                            .fontNames = QueryTraits::CutCrLf}) {}
