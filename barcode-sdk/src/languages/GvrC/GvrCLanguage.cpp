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

const LanguageRow kGvrCLanguage =
    languageRow<CommandMethordGvrC, PrinterQueryGvrC, LabelEditGvrC, PrinterControlGvrC, LabelFormatGvrC, ImageAndFontGvrC,
                PrinterConfigureGvrC>(LANGUAGE_GvrC, "GvrC");

}  // namespace bsdk
