#include "languages/GvrZ/ImageAndFontGvrZ.h"

// What GvrZ does differently from the other languages in downloads.
ImageAndFontGvrZ::ImageAndFontGvrZ(Printer* printer, PrinterLanguage language)
    : ImageAndFontLanguage(printer, language, "ImageAndFontGvrZ",
                           {.refused = ImageFontTraits::PCX}) {}
