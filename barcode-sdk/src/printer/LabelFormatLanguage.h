// Stored formats shared by the languages that have them: downloadFormat sends the user's format
// file unchanged through the connection, printStoredFormat checks the field values and hands
// copies to the builder. What differs between the languages is told by their FormatTraits.
#pragma once
#include "valdric/LabelFormat.h"
#include "valdric/PartBinding.h"

struct FormatTraits {
    // GvrA and GvrT have no stored formats: both operations are code 11 after the in line.
    bool refused = false;
    // GvrZ stores formats under their name with ".ZPL" appended.
    bool formatExtension = false;
};

class LabelFormatLanguage : public LabelFormat {
public:
    // A field value holds 1 to this many characters and a terminator.
    static constexpr size_t kMaxValue = sizeof(tagKeyValue::value) - 1;

    LabelFormatLanguage(Printer* printer, PrinterLanguage language, const char* className, const FormatTraits& traits);

    void downloadFormat(const char* file_path) override;
    void printStoredFormat(const char* format_name, tagKeyValue* key_value, unsigned int key_num) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
    FormatTraits m_traits;
};
