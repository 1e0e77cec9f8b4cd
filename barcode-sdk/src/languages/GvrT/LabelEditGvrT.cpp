#include "languages/GvrT/LabelEditGvrT.h"

// What GvrT does differently from the other languages in label editing.
LabelEditGvrT::LabelEditGvrT(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrT",
                        {.refused = LabelEditTraits::EndFormat | LabelEditTraits::EnglishFont,
                         .inkIsOne = false,
                         .quietEmptyStoredImageName = true}) {}
