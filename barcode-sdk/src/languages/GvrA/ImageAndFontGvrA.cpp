#include "languages/GvrA/ImageAndFontGvrA.h"

// What GvrA does differently from the other languages in downloads.
ImageAndFontGvrA::ImageAndFontGvrA(Printer* printer, PrinterLanguage language)
    : ImageAndFontLanguage(printer, language, "ImageAndFontGvrA",
                           {.refused = ImageFontTraits::TTF | ImageFontTraits::Image}) {}
