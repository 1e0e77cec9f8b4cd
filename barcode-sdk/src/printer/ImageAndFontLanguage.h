// Downloads of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/ImageAndFont.h"
#include "valdric/PartBinding.h"

class ImageAndFontLanguage : public ImageAndFont {
public:
    ImageAndFontLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

    void downloadTTF(const char* file_path, const char* font_name) override;
    void downloadImage(const char* image_path, const char* name_for_stored, int mode, int threshold) override;
    void downloadBMP(const char* image_path, const char* name_for_stored, int mode, int threshold) override;
    void downloadPCX(const char* image_path, const char* name_for_stored) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
