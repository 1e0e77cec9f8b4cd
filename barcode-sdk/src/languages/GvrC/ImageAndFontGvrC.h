#pragma once
#include "printer/ImageAndFontLanguage.h"

// ImageAndFont of the GvrC language.
class ImageAndFontGvrC : public ImageAndFontLanguage {
public:
    ImageAndFontGvrC(Printer* printer, PrinterLanguage language);
};
