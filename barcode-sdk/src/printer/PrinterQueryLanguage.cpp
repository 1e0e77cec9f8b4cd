#include "printer/PrinterQueryLanguage.h"

PrinterQueryLanguage::PrinterQueryLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : PrinterQuery(printer, language), m_binding(className, printer, language, trace) {}

void PrinterQueryLanguage::getPrinterStatus(tagPrinterStatus*) { m_binding.refuse("getPrinterStatus"); }
void PrinterQueryLanguage::getPrinterStatusEX(tagPrinterStatus*) { m_binding.refuse("getPrinterStatusEX"); }
PrinterLanguage PrinterQueryLanguage::getPrinterLanguage() { m_binding.refuse("getPrinterLanguage"); }
unsigned int PrinterQueryLanguage::isReadyToPrint() { m_binding.refuse("isReadyToPrint"); }
unsigned int PrinterQueryLanguage::isPaused() { m_binding.refuse("isPaused"); }
unsigned int PrinterQueryLanguage::isPaperOut() { m_binding.refuse("isPaperOut"); }
unsigned int PrinterQueryLanguage::isPaperNearOut() { m_binding.refuse("isPaperNearOut"); }
unsigned int PrinterQueryLanguage::isHeadTooHot() { m_binding.refuse("isHeadTooHot"); }
unsigned int PrinterQueryLanguage::isHeadOpened() { m_binding.refuse("isHeadOpened"); }
unsigned int PrinterQueryLanguage::isReceiveBufferFull() { m_binding.refuse("isReceiveBufferFull"); }
unsigned int PrinterQueryLanguage::isRibbonOut() { m_binding.refuse("isRibbonOut"); }
unsigned int PrinterQueryLanguage::isRibbonNearOut() { m_binding.refuse("isRibbonNearOut"); }
unsigned int PrinterQueryLanguage::isCutterError() { m_binding.refuse("isCutterError"); }
unsigned int PrinterQueryLanguage::isPrinterBusy() { m_binding.refuse("isPrinterBusy"); }
unsigned int PrinterQueryLanguage::hasOtherError() { m_binding.refuse("hasOtherError"); }
void PrinterQueryLanguage::getFormatFileName(char*, unsigned int*, unsigned int*) { m_binding.refuse("getFormatFileName"); }
void PrinterQueryLanguage::getFormatFileContent(const char*, char*, unsigned int*, unsigned int*) { m_binding.refuse("getFormatFileContent"); }
void PrinterQueryLanguage::getImageFileName(char*, unsigned int*, unsigned int*) { m_binding.refuse("getImageFileName"); }
void PrinterQueryLanguage::getFontFileName(char*, unsigned int*, unsigned int*) { m_binding.refuse("getFontFileName"); }
void PrinterQueryLanguage::getRemainingMemory(unsigned int*, unsigned int*) { m_binding.refuse("getRemainingMemory"); }
void PrinterQueryLanguage::getPrinterSetting(tagPrinterSetting*) { m_binding.refuse("getPrinterSetting"); }
char* PrinterQueryLanguage::getPrinterName(char*) { m_binding.refuse("getPrinterName"); }
unsigned int PrinterQueryLanguage::getPrintSpeed() { m_binding.refuse("getPrintSpeed"); }
int PrinterQueryLanguage::getPrintDensity() { m_binding.refuse("getPrintDensity"); }
int PrinterQueryLanguage::getPaperMode() { m_binding.refuse("getPaperMode"); }
int PrinterQueryLanguage::getResolution() { m_binding.refuse("getResolution"); }
int PrinterQueryLanguage::getSensorMode() { m_binding.refuse("getSensorMode"); }
int PrinterQueryLanguage::getLabellength() { m_binding.refuse("getLabellength"); }
char* PrinterQueryLanguage::getFirmwareVersion(char*) { m_binding.refuse("getFirmwareVersion"); }
char* PrinterQueryLanguage::getSerialNumber(char*) { m_binding.refuse("getSerialNumber"); }
char* PrinterQueryLanguage::getSDKVersion(char*) { m_binding.refuse("getSDKVersion"); }
int PrinterQueryLanguage::getTearOffset() { m_binding.refuse("getTearOffset"); }
int PrinterQueryLanguage::getPrintMode() { m_binding.refuse("getPrintMode"); }
int PrinterQueryLanguage::getPrintMethod() { m_binding.refuse("getPrintMethod"); }
int PrinterQueryLanguage::getPrintVerticalOffset() { m_binding.refuse("getPrintVerticalOffset"); }
int PrinterQueryLanguage::getPrintHorizontalOffset() { m_binding.refuse("getPrintHorizontalOffset"); }
int PrinterQueryLanguage::getPrintDirection() { m_binding.refuse("getPrintDirection"); }
int PrinterQueryLanguage::getPrintPcsNum(bool) { m_binding.refuse("getPrintPcsNum"); }
int PrinterQueryLanguage::readCount(int*, int*, char*) { m_binding.refuse("readCount"); }
