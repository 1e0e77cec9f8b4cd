/*
 * Relays printer control calls to the builder held by m_binding and hands back its int result; the
 * two refusals go through PartBinding::refuseQuietly instead, before any builder call is made.
 */
#include "printer/PrinterControlLanguage.h"

// SILENT goes to the binding here, unlike in the query part, which leaves that argument out.
PrinterControlLanguage::PrinterControlLanguage(Printer* printer, PrinterLanguage language, const char* className,
                                               bool refusesCut)
    : PrinterControl(printer, language), m_binding(className, printer, language, PartBinding::SILENT),
      m_refusesCut(refusesCut) {}

int PrinterControlLanguage::printLabels(int sets, int copies) { return getCommandMethord()->cmdPrintLabels(sets, copies); }
int PrinterControlLanguage::feedLabel() { return getCommandMethord()->cmdFeedLabel(); }
int PrinterControlLanguage::cutPaper() {
    // Tested before the builder is fetched, so a refused cut does nothing at the printer.
    if (m_refusesCut) PartBinding::refuseQuietly();
    return getCommandMethord()->cmdCutPaper();
}
int PrinterControlLanguage::calibrateMedia() { return getCommandMethord()->cmdCalibrateMedia(); }
int PrinterControlLanguage::rebootPrinter() { return getCommandMethord()->cmdRebootPrinter(); }
int PrinterControlLanguage::printSelfTest() { return getCommandMethord()->cmdPrintSelfTest(); }
int PrinterControlLanguage::printConfiguration() { return getCommandMethord()->cmdPrintConfiguration(); }
// There is no return statement, so this relies on refuseQuietly not coming back.
int PrinterControlLanguage::reservedControl() { PartBinding::refuseQuietly(); }
int PrinterControlLanguage::pausePrinting() { return getCommandMethord()->cmdPausePrinting(); }
int PrinterControlLanguage::resumePrinting() { return getCommandMethord()->cmdResumePrinting(); }
int PrinterControlLanguage::cancelAllJobs() { return getCommandMethord()->cmdCancelAllJobs(); }
