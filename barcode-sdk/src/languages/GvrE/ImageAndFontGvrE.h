#pragma once
#include "printer/ImageAndFontLanguage.h"

// ImageAndFont of the GvrE language.
class ImageAndFontGvrE : public ImageAndFontLanguage {
public:
    ImageAndFontGvrE(Printer* printer, PrinterLanguage language);
};
