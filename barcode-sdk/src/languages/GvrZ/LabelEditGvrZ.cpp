#include "valdric/LabelEditGvrZ.h"

LabelEditGvrZ::LabelEditGvrZ(Printer* printer, PrinterLanguage language) : LabelEditLanguage(printer, language, "LabelEditGvrZ") {}
