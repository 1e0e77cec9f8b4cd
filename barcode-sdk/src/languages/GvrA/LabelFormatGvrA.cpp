#include "languages/GvrA/LabelFormatGvrA.h"

// What GvrA does differently from the other languages in stored formats.
LabelFormatGvrA::LabelFormatGvrA(Printer* printer, PrinterLanguage language)
    : LabelFormatLanguage(printer, language, "LabelFormatGvrA",
                          {.refused = true}) {}
