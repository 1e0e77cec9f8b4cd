#include "languages/GvrC/LabelFormatGvrC.h"

// GvrC has every operation of the stored formats part, as the shared code does it.
LabelFormatGvrC::LabelFormatGvrC(Printer* printer, PrinterLanguage language)
    : LabelFormatLanguage(printer, language, "LabelFormatGvrC", {}) {}
