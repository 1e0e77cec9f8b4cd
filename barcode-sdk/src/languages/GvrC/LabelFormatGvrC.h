#pragma once
#include "printer/LabelFormatLanguage.h"

// LabelFormat of the GvrC language.
class LabelFormatGvrC : public LabelFormatLanguage {
public:
    LabelFormatGvrC(Printer* printer, PrinterLanguage language);
};
