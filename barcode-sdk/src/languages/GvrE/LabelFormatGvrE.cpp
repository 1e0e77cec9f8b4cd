#include "languages/GvrE/LabelFormatGvrE.h"

// GvrE has every operation of the stored formats part, as the shared code does it.
LabelFormatGvrE::LabelFormatGvrE(Printer* printer, PrinterLanguage language)
    : LabelFormatLanguage(printer, language, "LabelFormatGvrE", {}) {}
