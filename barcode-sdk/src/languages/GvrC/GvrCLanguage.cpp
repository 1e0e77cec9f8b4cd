// The GvrC row of the language table: how its builder and parts are made.
#include "languages/GvrC/CommandMethordGvrC.h"
#include "languages/GvrC/PrinterQueryGvrC.h"
#include "languages/GvrC/LabelEditGvrC.h"
#include "languages/GvrC/PrinterControlGvrC.h"
#include "languages/GvrC/LabelFormatGvrC.h"
#include "languages/GvrC/ImageAndFontGvrC.h"
#include "languages/GvrC/PrinterConfigureGvrC.h"
#include "printer/LanguageTable.h"

namespace bsdk {
namespace {
template <class Part, class Base>
Base* make(Printer* printer, PrinterLanguage language) {
    return new Part(printer, language);
}
}  // namespace

const LanguageRow kGvrCLanguage = {
    LANGUAGE_GvrC,
    "GvrC",
    [](Printer* printer) -> CommandMethord* { return new CommandMethordGvrC(printer); },
    make<PrinterQueryGvrC, PrinterQuery>,
    make<LabelEditGvrC, LabelEdit>,
    make<PrinterControlGvrC, PrinterControl>,
    make<LabelFormatGvrC, LabelFormat>,
    make<ImageAndFontGvrC, ImageAndFont>,
    make<PrinterConfigureGvrC, PrinterConfigure>,
};

}  // namespace bsdk
