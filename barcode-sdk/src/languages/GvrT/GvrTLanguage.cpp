// The GvrT row of the language table: how its builder and parts are made.
#include "languages/GvrT/CommandMethordGvrT.h"
#include "languages/GvrT/PrinterQueryGvrT.h"
#include "languages/GvrT/LabelEditGvrT.h"
#include "languages/GvrT/PrinterControlGvrT.h"
#include "languages/GvrT/LabelFormatGvrT.h"
#include "languages/GvrT/ImageAndFontGvrT.h"
#include "languages/GvrT/PrinterConfigureGvrT.h"
#include "printer/LanguageTable.h"

namespace bsdk {
namespace {
template <class Part, class Base>
Base* make(Printer* printer, PrinterLanguage language) {
    return new Part(printer, language);
}
}  // namespace

const LanguageRow kGvrTLanguage = {
    LANGUAGE_GvrT,
    "GvrT",
    [](Printer* printer) -> CommandMethord* { return new CommandMethordGvrT(printer); },
    make<PrinterQueryGvrT, PrinterQuery>,
    make<LabelEditGvrT, LabelEdit>,
    make<PrinterControlGvrT, PrinterControl>,
    make<LabelFormatGvrT, LabelFormat>,
    make<ImageAndFontGvrT, ImageAndFont>,
    make<PrinterConfigureGvrT, PrinterConfigure>,
};

}  // namespace bsdk
