#pragma once
#include "valdric/LabelEditLanguage.h"
#include "valdric/SdkExport.h"

// Label editing of the GvrZ language. Exported: it alone has the image-object form of printImage
// that stores the picture as a graphic of the label (slot 32).
class VALDRIC_API LabelEditGvrZ : public LabelEditLanguage {
public:
    LabelEditGvrZ(Printer* printer, PrinterLanguage language);
};
