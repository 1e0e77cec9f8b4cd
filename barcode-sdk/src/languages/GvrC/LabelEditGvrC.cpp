#include "languages/GvrC/LabelEditGvrC.h"

// What GvrC does differently from the other languages in label editing.
LabelEditGvrC::LabelEditGvrC(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrC",
                        {.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse |
                                    LabelEditTraits::ClearPrintBuffer | LabelEditTraits::MaxiCode |
                                    LabelEditTraits::DataMatrix | LabelEditTraits::CodePage |
                                    LabelEditTraits::EnglishFont,
                         .startFormatBeforeLabelSize = true}) {}
