#include "valdric/LabelEditLanguage.h"

LabelEditLanguage::LabelEditLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : LabelEdit(printer, language), m_binding(className, printer, language, trace) {}

void LabelEditLanguage::setLabelSize(int, int) { m_binding.refuse("setLabelSize"); }
void LabelEditLanguage::printText(int, int, const char*, const char*, int, int, int, int, int) { m_binding.refuse("printText"); }
void LabelEditLanguage::printTextUseTTF(int, int, const char*, int, int, const char*, int, int, int, int) { m_binding.refuse("printTextUseTTF"); }
void LabelEditLanguage::printBarcode1D(int, int, int, int, const char*, int, int, int, int, int) { m_binding.refuse("printBarcode1D"); }
void LabelEditLanguage::printStoredImage(int, int, const char*) { m_binding.refuse("printStoredImage"); }
void LabelEditLanguage::printImage(int, int, CImage*) { m_binding.refuse("printImage"); }
void LabelEditLanguage::printImage(int, int, const char*) { m_binding.refuse("printImage"); }
void LabelEditLanguage::printImage(int, int, StoredGraphicFile) { m_binding.refuse("printImage"); }
void LabelEditLanguage::endFormat() { m_binding.refuse("endFormat"); }
void LabelEditLanguage::printRectangle(int, int, int, int, int) { m_binding.refuse("printRectangle"); }
void LabelEditLanguage::printEllipse(int, int, int, int, int) { m_binding.refuse("printEllipse"); }
void LabelEditLanguage::printLine(int, int, int, int, int) { m_binding.refuse("printLine"); }
void LabelEditLanguage::printTriangle(int, int, int, int, int, int, int) { m_binding.refuse("printTriangle"); }
void LabelEditLanguage::setColumn(int, int) { m_binding.refuse("setColumn"); }
void LabelEditLanguage::clearPrintBuffer() { m_binding.refuse("clearPrintBuffer"); }
void LabelEditLanguage::printBarcodePDF417(int, int, int, const char*, int, int, int, int, int, int) { m_binding.refuse("printBarcodePDF417"); }
void LabelEditLanguage::printBarcodeQR(int, int, int, const char*, int, int, int, int) { m_binding.refuse("printBarcodeQR"); }
void LabelEditLanguage::printBarcodeMAXICODE(int, int, const char*, int, int) { m_binding.refuse("printBarcodeMAXICODE"); }
void LabelEditLanguage::printBarcodeDMATRIX(int, int, int, const char*, int, int, int, int) { m_binding.refuse("printBarcodeDMATRIX"); }
void LabelEditLanguage::selectPrinterCodepage(unsigned int) { m_binding.refuse("selectPrinterCodepage"); }
void LabelEditLanguage::SetEnglishFontName(const char*, int) { m_binding.refuse("SetEnglishFontName"); }
void LabelEditLanguage::rfidLogData(char*, unsigned int*) { m_binding.refuse("rfidLogData"); }
void LabelEditLanguage::rfidCalibrateTransponderPosition(const char*, const char*, const char*, const char*, int) { m_binding.refuse("rfidCalibrateTransponderPosition"); }
void LabelEditLanguage::rfidWriteFormat(int, int, int, int, const char*, int) { m_binding.refuse("rfidWriteFormat"); }
void LabelEditLanguage::rfidReadFormat(int, int, int, int, char*, unsigned int*) { m_binding.refuse("rfidReadFormat"); }
void LabelEditLanguage::rfidRetriesNum(int) { m_binding.refuse("rfidRetriesNum"); }
void LabelEditLanguage::rfidReadAndWritePowerLevel(int, int) { m_binding.refuse("rfidReadAndWritePowerLevel"); }
void LabelEditLanguage::rfidVerifyEncoding(int) { m_binding.refuse("rfidVerifyEncoding"); }
void LabelEditLanguage::rfidLockOrUnlockTagMemory(int, int, int, int) { m_binding.refuse("rfidLockOrUnlockTagMemory"); }
void LabelEditLanguage::rfidLockMemorySectionPermanently(int, int) { m_binding.refuse("rfidLockMemorySectionPermanently"); }
void LabelEditLanguage::rfidSetUpParameters(int, const char*, int, int, int, int, int) { m_binding.refuse("rfidSetUpParameters"); }
