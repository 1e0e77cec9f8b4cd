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

const LanguageRow kGvrZLanguage =
    languageRow<CommandMethordGvrZ, PrinterQueryGvrZ, LabelEditGvrZ, PrinterControlGvrZ, LabelFormatGvrZ, ImageAndFontGvrZ,
                PrinterConfigureGvrZ>(LANGUAGE_GvrZ, "GvrZ");

}  // namespace bsdk
