#include "languages/GvrE/LabelEditGvrE.h"

namespace {
// What GvrE does differently from the other languages in label editing.
LabelEditTraits traits() {
    LabelEditTraits t;
    t.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse | LabelEditTraits::EnglishFont;
    t.inkIsOne = false;
    return t;
}
}  // namespace

LabelEditGvrE::LabelEditGvrE(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrE", traits()) {}
