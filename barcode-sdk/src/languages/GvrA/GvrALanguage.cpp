// The GvrA row of the language table: how its builder and parts are made.
#include "languages/GvrA/CommandMethordGvrA.h"
#include "languages/GvrA/PrinterQueryGvrA.h"
#include "languages/GvrA/LabelEditGvrA.h"
#include "languages/GvrA/PrinterControlGvrA.h"
#include "languages/GvrA/LabelFormatGvrA.h"
#include "languages/GvrA/ImageAndFontGvrA.h"
#include "languages/GvrA/PrinterConfigureGvrA.h"
#include "printer/LanguageTable.h"

namespace bsdk {
namespace {
template <class Part, class Base>
Base* make(Printer* printer, PrinterLanguage language) {
    return new Part(printer, language);
}
}  // namespace

const LanguageRow kGvrALanguage = {
    LANGUAGE_GvrA,
    "GvrA",
    [](Printer* printer) -> CommandMethord* { return new CommandMethordGvrA(printer); },
    make<PrinterQueryGvrA, PrinterQuery>,
    make<LabelEditGvrA, LabelEdit>,
    make<PrinterControlGvrA, PrinterControl>,
    make<LabelFormatGvrA, LabelFormat>,
    make<ImageAndFontGvrA, ImageAndFont>,
    make<PrinterConfigureGvrA, PrinterConfigure>,
};

}  // namespace bsdk
