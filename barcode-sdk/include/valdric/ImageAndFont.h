// The download part of a printer: fonts and pictures stored in the printer under a name.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class Printer;

class VALDRIC_API ImageAndFont {
public:
    ImageAndFont(Printer* printer, PrinterLanguage language);
    // Virtual because Printer holds and deletes this part as an ImageAndFont pointer; otherwise
    // the subclass's destructor would not run.
    virtual ~ImageAndFont();
    ImageAndFont(const ImageAndFont&) = delete;
    ImageAndFont& operator=(const ImageAndFont&) = delete;

    // Declaration order fixes the virtual table slots, so reordering these operations breaks
    // callers already built against the exported class.
    virtual void downloadTTF(const char* file_path, const char* font_name) = 0;
    virtual void downloadImage(const char* image_path, const char* name_for_stored, int mode, int threshold) = 0;
    virtual void downloadBMP(const char* image_path, const char* name_for_stored, int mode, int threshold) = 0;
    virtual void downloadPCX(const char* image_path, const char* name_for_stored) = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

private:
    // Back pointer to the owner: the printer deletes its parts, so a part must not delete it.
    Printer* m_printer;
};
