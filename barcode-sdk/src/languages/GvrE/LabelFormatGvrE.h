#pragma once
#include "printer/LabelFormatLanguage.h"

// LabelFormat of the GvrE language.
class LabelFormatGvrE : public LabelFormatLanguage {
public:
    LabelFormatGvrE(Printer* printer, PrinterLanguage language);
};
