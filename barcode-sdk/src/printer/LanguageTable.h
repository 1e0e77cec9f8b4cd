// The registration table of the five command languages: one row per language, made in the
// language's own folder (languages/<Gvr?>/<Gvr?>Language.cpp). The printer factory, the builder
// cache and "Config.ini"'s "CurLanguage" find a language only through it.
#pragma once
#include "valdric/CommandMethord.h"
#include "valdric/ImageAndFont.h"
#include "valdric/LabelEdit.h"
#include "valdric/LabelFormat.h"
#include "valdric/PrinterConfigure.h"
#include "valdric/PrinterControl.h"
#include "valdric/PrinterQuery.h"

namespace bsdk {

struct LanguageRow {
    PrinterLanguage language;
    const char* name;  // as "CurLanguage" spells it: "GvrZ"
    CommandMethord* (*makeBuilder)(Printer* printer);
    PrinterQuery* (*makeQuery)(Printer* printer, PrinterLanguage language);
    LabelEdit* (*makeLabelEdit)(Printer* printer, PrinterLanguage language);
    PrinterControl* (*makeControl)(Printer* printer, PrinterLanguage language);
    LabelFormat* (*makeFormat)(Printer* printer, PrinterLanguage language);
    ImageAndFont* (*makeImageFont)(Printer* printer, PrinterLanguage language);
    PrinterConfigure* (*makeConfigure)(Printer* printer, PrinterLanguage language);
};

// The row of a language whose builder and part classes take (Printer*) and
// (Printer*, PrinterLanguage) in their constructors.
template <class Builder, class Query, class Edit, class Control, class Format, class ImageFont, class Configure>
constexpr LanguageRow languageRow(PrinterLanguage language, const char* name) {
    return LanguageRow{
        .language = language,
        .name = name,
        .makeBuilder = [](Printer* p) -> CommandMethord* { return new Builder(p); },
        .makeQuery = [](Printer* p, PrinterLanguage l) -> PrinterQuery* { return new Query(p, l); },
        .makeLabelEdit = [](Printer* p, PrinterLanguage l) -> LabelEdit* { return new Edit(p, l); },
        .makeControl = [](Printer* p, PrinterLanguage l) -> PrinterControl* { return new Control(p, l); },
        .makeFormat = [](Printer* p, PrinterLanguage l) -> LabelFormat* { return new Format(p, l); },
        .makeImageFont = [](Printer* p, PrinterLanguage l) -> ImageAndFont* { return new ImageFont(p, l); },
        .makeConfigure = [](Printer* p, PrinterLanguage l) -> PrinterConfigure* { return new Configure(p, l); },
    };
}

// Each language folder defines its row.
extern const LanguageRow kGvrZLanguage;
extern const LanguageRow kGvrELanguage;
extern const LanguageRow kGvrCLanguage;
extern const LanguageRow kGvrTLanguage;
extern const LanguageRow kGvrALanguage;

// Null for values outside 2 to 6.
const LanguageRow* findLanguage(int language);
// The language "Config.ini" names (exact case); GvrZ for any other text.
const LanguageRow& languageNamed(const std::string& name);

}  // namespace bsdk
