#include "valdric/LabelEditGvrZ.h"

#include "valdric/CImage.h"

namespace {
// What GvrZ does differently from the other languages in label editing.
LabelEditTraits traits() {
    LabelEditTraits t;
    t.refused = LabelEditTraits::ClearPrintBuffer | LabelEditTraits::EnglishFont;
    t.nullImageReason = "image is NULL.";
    t.quietBarcodeAndEndFormat = true;
    return t;
}
}  // namespace

LabelEditGvrZ::LabelEditGvrZ(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrZ", traits()) {}

void LabelEditGvrZ::printImage(int x, int y, StoredGraphicFile image_name) {
    const char* op = "printImage";
    m_binding.in(op);
    if (!image_name.path) m_binding.fail(op, "image_name is NULL.", 2);
    if (!*image_name.path) m_binding.fail(op, "image_name is invalid.", 2);
    CImage image;
    if (image.Load(image_name.path) != 0) m_binding.fail(op, "Load image failed.", 5);
    printImage(x, y, StoredGraphicImage{&image});
}

void LabelEditGvrZ::printImage(int x, int y, StoredGraphicImage image) { sendImage("printImage", x, y, image.image, true); }
