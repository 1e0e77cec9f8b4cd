#include "languages/GvrC/ImageAndFontGvrC.h"

// What GvrC does differently from the other languages in downloads.
ImageAndFontGvrC::ImageAndFontGvrC(Printer* printer, PrinterLanguage language)
    : ImageAndFontLanguage(printer, language, "ImageAndFontGvrC",
                           {.refused = ImageFontTraits::Image | ImageFontTraits::BMP}) {}
