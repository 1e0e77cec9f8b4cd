#include "languages/GvrZ/LabelFormatGvrZ.h"

LabelFormatGvrZ::LabelFormatGvrZ(Printer* printer, PrinterLanguage language) : LabelFormatLanguage(printer, language, "LabelFormatGvrZ") {}
