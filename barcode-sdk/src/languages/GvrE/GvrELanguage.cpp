// The GvrE row of the language table: how its builder and parts are made.
#include "languages/GvrE/CommandMethordGvrE.h"
#include "languages/GvrE/PrinterQueryGvrE.h"
#include "languages/GvrE/LabelEditGvrE.h"
#include "languages/GvrE/PrinterControlGvrE.h"
#include "languages/GvrE/LabelFormatGvrE.h"
#include "languages/GvrE/ImageAndFontGvrE.h"
#include "languages/GvrE/PrinterConfigureGvrE.h"
#include "printer/LanguageTable.h"

namespace bsdk {
namespace {
template <class Part, class Base>
Base* make(Printer* printer, PrinterLanguage language) {
    return new Part(printer, language);
}
}  // namespace

const LanguageRow kGvrELanguage = {
    LANGUAGE_GvrE,
    "GvrE",
    [](Printer* printer) -> CommandMethord* { return new CommandMethordGvrE(printer); },
    make<PrinterQueryGvrE, PrinterQuery>,
    make<LabelEditGvrE, LabelEdit>,
    make<PrinterControlGvrE, PrinterControl>,
    make<LabelFormatGvrE, LabelFormat>,
    make<ImageAndFontGvrE, ImageAndFont>,
    make<PrinterConfigureGvrE, PrinterConfigure>,
};

}  // namespace bsdk
