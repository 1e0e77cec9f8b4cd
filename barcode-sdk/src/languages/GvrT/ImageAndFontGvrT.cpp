#include "languages/GvrT/ImageAndFontGvrT.h"

ImageAndFontGvrT::ImageAndFontGvrT(Printer* printer, PrinterLanguage language) : ImageAndFontLanguage(printer, language, "ImageAndFontGvrT", PartBinding::SILENT) {}
