#include "languages/GvrA/LabelEditGvrA.h"

namespace {
// What GvrA does differently from the other languages in label editing.
LabelEditTraits traits() {
    LabelEditTraits t;
    t.refused = LabelEditTraits::EndFormat | LabelEditTraits::Ellipse | LabelEditTraits::ClearPrintBuffer |
                LabelEditTraits::CodePage;
    t.refusedCodeIsError = true;
    return t;
}
}  // namespace

LabelEditGvrA::LabelEditGvrA(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrA", traits()) {}
