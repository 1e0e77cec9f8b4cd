#include "languages/GvrA/LabelEditGvrA.h"

// What GvrA does differently from the other languages in label editing.
LabelEditGvrA::LabelEditGvrA(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrA",
                        {.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse |
                                    LabelEditTraits::ClearPrintBuffer | LabelEditTraits::CodePage,
                         .refusedCodeIsError = true}) {}
