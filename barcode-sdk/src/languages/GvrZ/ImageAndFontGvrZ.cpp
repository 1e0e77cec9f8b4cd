#include "languages/GvrZ/ImageAndFontGvrZ.h"

ImageAndFontGvrZ::ImageAndFontGvrZ(Printer* printer, PrinterLanguage language) : ImageAndFontLanguage(printer, language, "ImageAndFontGvrZ") {}
