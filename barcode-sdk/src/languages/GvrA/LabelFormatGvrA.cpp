#include "languages/GvrA/LabelFormatGvrA.h"

LabelFormatGvrA::LabelFormatGvrA(Printer* printer, PrinterLanguage language) : LabelFormatLanguage(printer, language, "LabelFormatGvrA") {}
