#include "languages/GvrT/ImageAndFontGvrT.h"

// GvrT has every download and writes no log line in any of them.
ImageAndFontGvrT::ImageAndFontGvrT(Printer* printer, PrinterLanguage language)
    : ImageAndFontLanguage(printer, language, "ImageAndFontGvrT", {}, PartBinding::SILENT) {}
