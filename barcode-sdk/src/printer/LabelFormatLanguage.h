// Stored formats of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/LabelFormat.h"
#include "valdric/PartBinding.h"

class LabelFormatLanguage : public LabelFormat {
public:
    LabelFormatLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

    void downloadFormat(const char* file_path) override;
    void printStoredFormat(const char* format_name, tagKeyValue* key_value, unsigned int key_num) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
