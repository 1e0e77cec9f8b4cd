#include "languages/GvrE/LabelEditGvrE.h"

LabelEditGvrE::LabelEditGvrE(Printer* printer, PrinterLanguage language) : LabelEditLanguage(printer, language, "LabelEditGvrE") {}
