#include "languages/GvrT/LabelFormatGvrT.h"

// What GvrT does differently from the other languages in stored formats.
LabelFormatGvrT::LabelFormatGvrT(Printer* printer, PrinterLanguage language)
    : LabelFormatLanguage(printer, language, "LabelFormatGvrT",
                          {.refused = true}) {}
