#pragma once
#include "printer/ImageAndFontLanguage.h"

// ImageAndFont of the GvrA language.
class ImageAndFontGvrA : public ImageAndFontLanguage {
public:
    ImageAndFontGvrA(Printer* printer, PrinterLanguage language);
};
