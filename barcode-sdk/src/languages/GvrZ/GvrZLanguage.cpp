// The GvrZ row of the language table: how its builder and parts are made.
#include "languages/GvrZ/CommandMethordGvrZ.h"
#include "languages/GvrZ/PrinterQueryGvrZ.h"
#include "valdric/LabelEditGvrZ.h"
#include "languages/GvrZ/PrinterControlGvrZ.h"
#include "languages/GvrZ/LabelFormatGvrZ.h"
#include "languages/GvrZ/ImageAndFontGvrZ.h"
#include "languages/GvrZ/PrinterConfigureGvrZ.h"
#include "printer/LanguageTable.h"

namespace bsdk {
namespace {
template <class Part, class Base>
Base* make(Printer* printer, PrinterLanguage language) {
    return new Part(printer, language);
}
}  // namespace

const LanguageRow kGvrZLanguage = {
    LANGUAGE_GvrZ,
    "GvrZ",
    [](Printer* printer) -> CommandMethord* { return new CommandMethordGvrZ(printer); },
    make<PrinterQueryGvrZ, PrinterQuery>,
    make<LabelEditGvrZ, LabelEdit>,
    make<PrinterControlGvrZ, PrinterControl>,
    make<LabelFormatGvrZ, LabelFormat>,
    make<ImageAndFontGvrZ, ImageAndFont>,
    make<PrinterConfigureGvrZ, PrinterConfigure>,
};

}  // namespace bsdk
