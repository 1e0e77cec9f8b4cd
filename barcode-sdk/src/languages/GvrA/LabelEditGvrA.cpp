#include "languages/GvrA/LabelEditGvrA.h"

LabelEditGvrA::LabelEditGvrA(Printer* printer, PrinterLanguage language) : LabelEditLanguage(printer, language, "LabelEditGvrA") {}
