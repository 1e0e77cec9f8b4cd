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

const LanguageRow kGvrTLanguage =
    languageRow<CommandMethordGvrT, PrinterQueryGvrT, LabelEditGvrT, PrinterControlGvrT, LabelFormatGvrT, ImageAndFontGvrT,
                PrinterConfigureGvrT>(LANGUAGE_GvrT, "GvrT");

}  // namespace bsdk
