#include "languages/GvrT/LabelEditGvrT.h"

namespace {
// What GvrT does differently from the other languages in label editing.
LabelEditTraits traits() {
    LabelEditTraits t;
    t.refused = LabelEditTraits::EndFormat | LabelEditTraits::EnglishFont;
    t.inkIsOne = false;
    t.quietEmptyStoredImageName = true;
    return t;
}
}  // namespace

LabelEditGvrT::LabelEditGvrT(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrT", traits()) {}
