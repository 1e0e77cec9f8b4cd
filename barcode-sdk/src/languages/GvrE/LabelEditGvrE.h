#pragma once
#include "valdric/LabelEditLanguage.h"

// LabelEdit of the GvrE language.
class LabelEditGvrE : public LabelEditLanguage {
public:
    LabelEditGvrE(Printer* printer, PrinterLanguage language);
};
