#include "printer/LabelFormatLanguage.h"

LabelFormatLanguage::LabelFormatLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : LabelFormat(printer, language), m_binding(className, printer, language, trace) {}

void LabelFormatLanguage::downloadFormat(const char*) { m_binding.refuse("downloadFormat"); }
void LabelFormatLanguage::printStoredFormat(const char*, tagKeyValue*, unsigned int) { m_binding.refuse("printStoredFormat"); }
