#include "languages/GvrC/ImageAndFontGvrC.h"

ImageAndFontGvrC::ImageAndFontGvrC(Printer* printer, PrinterLanguage language) : ImageAndFontLanguage(printer, language, "ImageAndFontGvrC") {}
