#include "languages/GvrZ/LabelFormatGvrZ.h"

// What GvrZ does differently from the other languages in stored formats.
LabelFormatGvrZ::LabelFormatGvrZ(Printer* printer, PrinterLanguage language)
    : LabelFormatLanguage(printer, language, "LabelFormatGvrZ",
                          {.formatExtension = true}) {}
