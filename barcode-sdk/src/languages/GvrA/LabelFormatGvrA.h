#pragma once
#include "printer/LabelFormatLanguage.h"

// LabelFormat of the GvrA language.
class LabelFormatGvrA : public LabelFormatLanguage {
public:
    LabelFormatGvrA(Printer* printer, PrinterLanguage language);
};
