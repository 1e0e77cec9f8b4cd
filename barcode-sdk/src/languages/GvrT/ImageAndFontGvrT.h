#pragma once
#include "printer/ImageAndFontLanguage.h"

// ImageAndFont of the GvrT language.
class ImageAndFontGvrT : public ImageAndFontLanguage {
public:
    ImageAndFontGvrT(Printer* printer, PrinterLanguage language);
};
