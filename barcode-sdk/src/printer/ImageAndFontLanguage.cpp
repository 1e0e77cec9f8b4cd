#include "printer/ImageAndFontLanguage.h"

ImageAndFontLanguage::ImageAndFontLanguage(Printer* printer, PrinterLanguage language, const char* className, PartBinding::Trace trace)
    : ImageAndFont(printer, language), m_binding(className, printer, language, trace) {}

void ImageAndFontLanguage::downloadTTF(const char*, const char*) { m_binding.refuse("downloadTTF"); }
void ImageAndFontLanguage::downloadImage(const char*, const char*, int, int) { m_binding.refuse("downloadImage"); }
void ImageAndFontLanguage::downloadBMP(const char*, const char*, int, int) { m_binding.refuse("downloadBMP"); }
void ImageAndFontLanguage::downloadPCX(const char*, const char*) { m_binding.refuse("downloadPCX"); }
