#pragma once
#include "valdric/LabelEditLanguage.h"

// LabelEdit of the GvrT language.
class LabelEditGvrT : public LabelEditLanguage {
public:
    LabelEditGvrT(Printer* printer, PrinterLanguage language);
};
