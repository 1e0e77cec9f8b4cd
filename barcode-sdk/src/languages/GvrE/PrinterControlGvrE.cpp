/*
 * Builds the GvrE control part by passing its class name on.
 */
#include "languages/GvrE/PrinterControlGvrE.h"

PrinterControlGvrE::PrinterControlGvrE(Printer* printer, PrinterLanguage language)
    : PrinterControlLanguage(printer, language, "PrinterControlGvrE") {}
