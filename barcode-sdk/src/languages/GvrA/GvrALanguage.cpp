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

const LanguageRow kGvrALanguage =
    languageRow<CommandMethordGvrA, PrinterQueryGvrA, LabelEditGvrA, PrinterControlGvrA, LabelFormatGvrA, ImageAndFontGvrA,
                PrinterConfigureGvrA>(LANGUAGE_GvrA, "GvrA");

}  // namespace bsdk
