#pragma once
#include "printer/LabelFormatLanguage.h"

// LabelFormat of the GvrT language.
class LabelFormatGvrT : public LabelFormatLanguage {
public:
    LabelFormatGvrT(Printer* printer, PrinterLanguage language);
};
