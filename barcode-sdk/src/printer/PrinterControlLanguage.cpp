#include "printer/PrinterControlLanguage.h"

PrinterControlLanguage::PrinterControlLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : PrinterControl(printer, language), m_binding(className, printer, language, trace) {}

int PrinterControlLanguage::printLabels(int, int) { m_binding.refuse("printLabels"); }
int PrinterControlLanguage::feedLabel() { m_binding.refuse("feedLabel"); }
int PrinterControlLanguage::cutPaper() { m_binding.refuse("cutPaper"); }
int PrinterControlLanguage::calibrateMedia() { m_binding.refuse("calibrateMedia"); }
int PrinterControlLanguage::rebootPrinter() { m_binding.refuse("rebootPrinter"); }
int PrinterControlLanguage::printSelfTest() { m_binding.refuse("printSelfTest"); }
int PrinterControlLanguage::printConfiguration() { m_binding.refuse("printConfiguration"); }
int PrinterControlLanguage::reservedControl() { m_binding.refuse("reservedControl"); }
int PrinterControlLanguage::pausePrinting() { m_binding.refuse("pausePrinting"); }
int PrinterControlLanguage::resumePrinting() { m_binding.refuse("resumePrinting"); }
int PrinterControlLanguage::cancelAllJobs() { m_binding.refuse("cancelAllJobs"); }
