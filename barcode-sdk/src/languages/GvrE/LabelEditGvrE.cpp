#include "languages/GvrE/LabelEditGvrE.h"

// What GvrE does differently from the other languages in label editing.
LabelEditGvrE::LabelEditGvrE(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrE",
                        {.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse | LabelEditTraits::EnglishFont,
                         .inkIsOne = false}) {}
