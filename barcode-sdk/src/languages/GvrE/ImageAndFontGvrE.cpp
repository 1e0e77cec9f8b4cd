#include "languages/GvrE/ImageAndFontGvrE.h"

ImageAndFontGvrE::ImageAndFontGvrE(Printer* printer, PrinterLanguage language) : ImageAndFontLanguage(printer, language, "ImageAndFontGvrE") {}
