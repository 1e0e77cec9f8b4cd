#include "languages/GvrT/LabelEditGvrT.h"

LabelEditGvrT::LabelEditGvrT(Printer* printer, PrinterLanguage language) : LabelEditLanguage(printer, language, "LabelEditGvrT") {}
