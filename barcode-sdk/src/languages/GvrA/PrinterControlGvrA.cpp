/*
 * Constructs the base with its class name and no traits.
 */
#include "languages/GvrA/PrinterControlGvrA.h"

PrinterControlGvrA::PrinterControlGvrA(Printer* printer, PrinterLanguage language)
    : PrinterControlLanguage(printer, language, "PrinterControlGvrA") {}
