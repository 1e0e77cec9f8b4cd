/*
 * Names the GvrZ control part and leaves its operations to PrinterControlLanguage.
 */
#include "languages/GvrZ/PrinterControlGvrZ.h"

PrinterControlGvrZ::PrinterControlGvrZ(Printer* printer, PrinterLanguage language)
    : PrinterControlLanguage(printer, language, "PrinterControlGvrZ") {}
