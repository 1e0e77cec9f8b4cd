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

const LanguageRow kGvrELanguage =
    languageRow<CommandMethordGvrE, PrinterQueryGvrE, LabelEditGvrE, PrinterControlGvrE, LabelFormatGvrE, ImageAndFontGvrE,
                PrinterConfigureGvrE>(LANGUAGE_GvrE, "GvrE");

}  // namespace bsdk
