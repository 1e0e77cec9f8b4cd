// Downloads shared by the five languages: the part checks its two texts, reads the whole file
// (or decodes the picture and packs it as a BMP file image), copies the storage name and hands
// them to the builder, whose refusals become codes (3 -> 2, 2 -> 11). Buffers and files live for
// one call. What differs between the languages is told by their ImageFontTraits.
#pragma once
#include <cstdint>
#include <vector>

#include "valdric/ImageAndFont.h"
#include "valdric/PartBinding.h"

struct ImageFontTraits {
    // Operations a language refuses with code 11 (after the in line, before the file is touched).
    enum Operation : uint32_t {
        TTF = 1u << 0,
        Image = 1u << 1,
        BMP = 1u << 2,
        PCX = 1u << 3,
    };
    uint32_t refused = 0;
};

class ImageAndFontLanguage : public ImageAndFont {
public:
    ImageAndFontLanguage(Printer* printer, PrinterLanguage language, const char* className,
                         const ImageFontTraits& traits, PartBinding::Trace trace = PartBinding::TRACED);

    void downloadTTF(const char* file_path, const char* font_name) override;
    void downloadImage(const char* image_path, const char* name_for_stored, int mode, int threshold) override;
    void downloadBMP(const char* image_path, const char* name_for_stored, int mode, int threshold) override;
    void downloadPCX(const char* image_path, const char* name_for_stored) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
    ImageFontTraits m_traits;

private:
    struct FileArguments {
        const char* pathName;  // "image_path" or "file_path"
        const char* nameName;  // "name_for_stored" or "font_name"
    };
    void refuseIf(uint32_t operation, const char* op) const;
    // The checks of the two texts, then the whole file (codes 6, 2, 5 and 7).
    std::vector<unsigned char> readFile(const char* op, const FileArguments& names, const char* path,
                                        const char* name) const;
    // Runs the builder call: its exception gets the failure line, result 3 is code 2, 2 is code 11.
    template <class Call>
    void store(const char* op, const char* failure, Call call);
};
