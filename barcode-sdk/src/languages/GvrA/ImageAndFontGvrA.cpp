#include "languages/GvrA/ImageAndFontGvrA.h"

ImageAndFontGvrA::ImageAndFontGvrA(Printer* printer, PrinterLanguage language) : ImageAndFontLanguage(printer, language, "ImageAndFontGvrA") {}
