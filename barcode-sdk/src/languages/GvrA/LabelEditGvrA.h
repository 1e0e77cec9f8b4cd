#pragma once
#include "valdric/LabelEditLanguage.h"

// LabelEdit of the GvrA language.
class LabelEditGvrA : public LabelEditLanguage {
public:
    LabelEditGvrA(Printer* printer, PrinterLanguage language);
};
