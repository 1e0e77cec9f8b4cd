#include "printer/PrinterConfigureLanguage.h"

PrinterConfigureLanguage::PrinterConfigureLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : PrinterConfigure(printer, language), m_binding(className, printer, language, trace) {}

void PrinterConfigureLanguage::restoreDefaults() { m_binding.refuse("restoreDefaults"); }
void PrinterConfigureLanguage::deleteFile(const char*) { m_binding.refuse("deleteFile"); }
void PrinterConfigureLanguage::formatFlash() { m_binding.refuse("formatFlash"); }
void PrinterConfigureLanguage::setClock(int, int, int, int, int, int) { m_binding.refuse("setClock"); }
void PrinterConfigureLanguage::setPrintSpeed(int) { m_binding.refuse("setPrintSpeed"); }
void PrinterConfigureLanguage::setDensity(int) { m_binding.refuse("setDensity"); }
void PrinterConfigureLanguage::setPaperMode(int) { m_binding.refuse("setPaperMode"); }
void PrinterConfigureLanguage::setTearOffset(int) { m_binding.refuse("setTearOffset"); }
void PrinterConfigureLanguage::setPrintPara(int, int, int) { m_binding.refuse("setPrintPara"); }
void PrinterConfigureLanguage::setLabelOffset(int, int) { m_binding.refuse("setLabelOffset"); }
void PrinterConfigureLanguage::setPrintDirection(int) { m_binding.refuse("setPrintDirection"); }
int PrinterConfigureLanguage::bindPrinter(unsigned int) { m_binding.refuse("bindPrinter"); }
void PrinterConfigureLanguage::StartingCounter(bool) { m_binding.refuse("StartingCounter"); }
void PrinterConfigureLanguage::StopCounting() { m_binding.refuse("StopCounting"); }
