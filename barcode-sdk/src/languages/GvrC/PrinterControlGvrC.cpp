/*
 * Sets up the shared printer control part for GvrC, refusing cuts.
 */
#include "languages/GvrC/PrinterControlGvrC.h"

PrinterControlGvrC::PrinterControlGvrC(Printer* printer, PrinterLanguage language)
    : PrinterControlLanguage(printer, language, "PrinterControlGvrC", /*refusesCut=*/true) {}
