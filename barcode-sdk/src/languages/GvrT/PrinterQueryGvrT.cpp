#include "languages/GvrT/PrinterQueryGvrT.h"

// What GvrT does differently from the other languages in queries.
PrinterQueryGvrT::PrinterQueryGvrT(Printer* printer, PrinterLanguage language)
    : PrinterQueryLanguage(printer, language, "PrinterQueryGvrT",
                           {.refused = QueryTraits::FormatNames | QueryTraits::FormatContent | QueryTraits::Counters,
                            .memoryNullReason = "flash_bytes of ram_bytes is NULL.",
                            .directionName = "getPrintDirections"}) {}
