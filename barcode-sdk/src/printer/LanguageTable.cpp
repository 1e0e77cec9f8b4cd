/*
 * Finds a language's row by number or by name, walking one fixed array of row addresses.
 */
#include "printer/LanguageTable.h"

#include <string>

namespace bsdk {
namespace {
// Languages missing from this array cannot be found by either lookup.
const LanguageRow* const kRows[] = {&kGvrZLanguage, &kGvrELanguage, &kGvrCLanguage, &kGvrTLanguage, &kGvrALanguage};
}

const LanguageRow* findLanguage(int language) {
    for (const LanguageRow* row : kRows)
        if (row->language == language) return row;
    return nullptr;
}

const LanguageRow& languageNamed(const std::string& name) {
    for (const LanguageRow* row : kRows)
        if (name == row->name) return *row;
    return kGvrZLanguage;
}

}  // namespace bsdk
