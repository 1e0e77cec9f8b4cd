#pragma once
#include "printer/LabelFormatLanguage.h"

// LabelFormat of the GvrZ language.
class LabelFormatGvrZ : public LabelFormatLanguage {
public:
    LabelFormatGvrZ(Printer* printer, PrinterLanguage language);
};
