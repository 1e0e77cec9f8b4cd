#pragma once
#include "valdric/LabelEditLanguage.h"
#include "valdric/SdkExport.h"

// Label editing of the GvrZ language. Exported: it alone stores pictures as graphics of the
// label, from a file (slot 8) and from an image object (slot 32, which only this class has).
class VALDRIC_API LabelEditGvrZ : public LabelEditLanguage {
public:
    LabelEditGvrZ(Printer* printer, PrinterLanguage language);

    using LabelEditLanguage::printImage;
    // Loads the file and sends it as printImage (x, y, StoredGraphicImage) does. Codes 2 (no or an
    // empty name), 5 (the file cannot be loaded), and those of the image form.
    void printImage(int x, int y, StoredGraphicFile image_name) override;
    // The picture as a graphic stored with the label, in every column. Code 2 for a null image
    // or a picture of another depth than 1, 8 or 24 bits.
    virtual void printImage(int x, int y, StoredGraphicImage image);
};
