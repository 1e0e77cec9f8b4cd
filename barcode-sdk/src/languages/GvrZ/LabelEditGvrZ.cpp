/*
 * Sets the traits of GvrZ label editing and prints pictures as stored graphics. A picture given by
 * file is loaded here and handed to the overload for a loaded image, which leaves the conversion
 * and sending to the shared sendImage.
 */
#include "valdric/LabelEditGvrZ.h"

#include "valdric/CImage.h"

// What GvrZ does differently from the other languages in label editing.
LabelEditGvrZ::LabelEditGvrZ(Printer* printer, PrinterLanguage language)
    : LabelEditLanguage(printer, language, "LabelEditGvrZ",
                        {.refused = LabelEditTraits::ClearPrintBuffer | LabelEditTraits::EnglishFont,
                         .nullImageReason = "image is NULL.",
                         .quietBarcodeAndEndFormat = true}) {}

void LabelEditGvrZ::printImage(int x, int y, StoredGraphicFile image_name) {
    const char* op = "printImage";
    m_binding.in(op);
    if (!image_name.path) m_binding.fail(op, "image_name is NULL.", 2);
    if (!*image_name.path) m_binding.fail(op, "image_name is invalid.", 2);
    CImage image;
    if (image.Load(image_name.path) != 0) m_binding.fail(op, "Load image failed.", 5);
    // The image lives on this stack frame, which is enough as sendImage finishes with it before
    // returning.
    printImage(x, y, StoredGraphicImage{&image});
}

void LabelEditGvrZ::printImage(int x, int y, StoredGraphicImage image) { sendImage("printImage", x, y, image.image, true); }
