#pragma once
#include "valdric/LabelEditLanguage.h"

// LabelEdit of the GvrC language.
class LabelEditGvrC : public LabelEditLanguage {
public:
    LabelEditGvrC(Printer* printer, PrinterLanguage language);
};
