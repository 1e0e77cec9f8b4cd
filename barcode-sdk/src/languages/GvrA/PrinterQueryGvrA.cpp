#include "languages/GvrA/PrinterQueryGvrA.h"

// What GvrA does differently from the other languages in queries.
PrinterQueryGvrA::PrinterQueryGvrA(Printer* printer, PrinterLanguage language)
    : PrinterQueryLanguage(printer, language, "PrinterQueryGvrA",
                           {.refused = QueryTraits::FormatNames | QueryTraits::FormatContent | QueryTraits::Settings | QueryTraits::Counters,
                            .imageNames = QueryTraits::CutCrLf,
                            .fontNames = QueryTraits::CutCrLf}) {}
