/*
 * Names the GvrT control part for its base, which does the work.
 */
#include "languages/GvrT/PrinterControlGvrT.h"

PrinterControlGvrT::PrinterControlGvrT(Printer* printer, PrinterLanguage language)
    : PrinterControlLanguage(printer, language, "PrinterControlGvrT") {}
