#pragma once
#include "printer/ImageAndFontLanguage.h"

// ImageAndFont of the GvrZ language.
class ImageAndFontGvrZ : public ImageAndFontLanguage {
public:
    ImageAndFontGvrZ(Printer* printer, PrinterLanguage language);
};
