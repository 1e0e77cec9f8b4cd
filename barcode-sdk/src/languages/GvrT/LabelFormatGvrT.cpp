#include "languages/GvrT/LabelFormatGvrT.h"

LabelFormatGvrT::LabelFormatGvrT(Printer* printer, PrinterLanguage language) : LabelFormatLanguage(printer, language, "LabelFormatGvrT") {}
