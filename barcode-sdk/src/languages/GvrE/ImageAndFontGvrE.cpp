#include "languages/GvrE/ImageAndFontGvrE.h"

// What GvrE does differently from the other languages in downloads.
ImageAndFontGvrE::ImageAndFontGvrE(Printer* printer, PrinterLanguage language)
    : ImageAndFontLanguage(printer, language, "ImageAndFontGvrE",
                           {.refused = ImageFontTraits::TTF | ImageFontTraits::Image | ImageFontTraits::BMP}) {}
