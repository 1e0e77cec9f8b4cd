#include "languages/GvrC/LabelEditGvrC.h"

LabelEditGvrC::LabelEditGvrC(Printer* printer, PrinterLanguage language) : LabelEditLanguage(printer, language, "LabelEditGvrC") {}
