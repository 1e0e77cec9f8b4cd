#include "languages/GvrC/LabelEditGvrC.h"

namespace {
// What GvrC does differently from the other languages in label editing.
LabelEditTraits traits() {
    LabelEditTraits t;
    t.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse | LabelEditTraits::ClearPrintBuffer |
                LabelEditTraits::MaxiCode | LabelEditTraits::DataMatrix | LabelEditTraits::CodePage |
                LabelEditTraits::EnglishFont;
    t.startFormatBeforeLabelSize = true;
    return t;
}
}  // namespace

LabelEditGvrC::LabelEditGvrC(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrC", traits()) {}
