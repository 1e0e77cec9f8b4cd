#include "languages/GvrC/LabelFormatGvrC.h"

LabelFormatGvrC::LabelFormatGvrC(Printer* printer, PrinterLanguage language) : LabelFormatLanguage(printer, language, "LabelFormatGvrC") {}
