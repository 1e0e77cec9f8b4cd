#include "languages/GvrE/LabelFormatGvrE.h"

LabelFormatGvrE::LabelFormatGvrE(Printer* printer, PrinterLanguage language) : LabelFormatLanguage(printer, language, "LabelFormatGvrE") {}
