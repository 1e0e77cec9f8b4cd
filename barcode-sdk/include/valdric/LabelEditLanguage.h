// Label editing shared by the five languages: argument checks, copies, rasters of pictures and
// TrueType text, column repetition and the builder calls. What differs between the languages is
// told by their LabelEditTraits (refused operations, raster polarity and a few log lines). The
// RFID operations (slots 22 to 31) are refused here; a language that has them overrides them.
#pragma once
#include <cstdint>
#include <vector>

#include "valdric/LabelEdit.h"
#include "valdric/PartBinding.h"
#include "valdric/SdkExport.h"

struct LabelEditTraits {
    // Operations a language refuses with code 11 (after the in line).
    enum Operation : uint32_t {
        EndFormat = 1u << 1,
        Ellipse = 1u << 2,
        ClearPrintBuffer = 1u << 3,
        MaxiCode = 1u << 4,
        DataMatrix = 1u << 5,
        CodePage = 1u << 6,
        EnglishFont = 1u << 7,
    };
    uint32_t refused = 0;
    // Raster polarity: true for a 1 bit of ink with spare bits 0 (GvrA, GvrC, GvrZ); false for a
    // 0 bit of ink with spare bits 1 (GvrE, GvrT).
    bool inkIsOne = true;
    // GvrC opens a format before the label size.
    bool startFormatBeforeLabelSize = false;
    // GvrA: a two-dimensional code that its builder refuses (result 3) is code 2.
    bool refusedCodeIsError = false;
    // GvrT writes no line for an empty stored image name.
    bool quietEmptyStoredImageName = false;
    // GvrZ names the image object "image" in its error line; the others "image_name".
    const char* nullImageReason = "image_name is NULL.";
    // GvrZ writes no in line for printBarcode1D and endFormat.
    bool quietBarcodeAndEndFormat = false;
};

class VALDRIC_API LabelEditLanguage : public LabelEdit {
public:
    LabelEditLanguage(Printer* printer, PrinterLanguage language, const char* className, const LabelEditTraits& traits);

    void setLabelSize(int width, int height) override;
    void printText(int x, int y, const char* font_name, const char* text, int text_length, int rotation, int width,
                   int height, int reverse) override;
    void printTextUseTTF(int x, int y, const char* font_name, int width, int height, const char* text, int rotation,
                         int underline, int bold, int italic) override;
    void printBarcode1D(int x, int y, int type, int rotation, const char* content, int content_length, int height,
                        int readable, int narrow_width, int wide_width) override;
    void printStoredImage(int x, int y, const char* image_name) override;
    void printImage(int x, int y, CImage* image) override;
    void printImage(int x, int y, const char* image_name) override;
    void printImage(int x, int y, StoredGraphicFile image_name) override;
    void endFormat() override;
    void printRectangle(int x, int y, int width, int height, int thickness) override;
    void printEllipse(int x, int y, int width, int height, int thickness) override;
    void printLine(int x1, int y1, int x2, int y2, int thickness) override;
    void printTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) override;
    void setColumn(int count, int gap) override;
    void clearPrintBuffer() override;
    void printBarcodePDF417(int x, int y, int rotation, const char* content, int content_length, int security_level,
                            int module_width, int row_height, int rows, int columns) override;
    void printBarcodeQR(int x, int y, int rotation, const char* content, int content_length, int error_correction,
                        int magnification, int model) override;
    void printBarcodeMAXICODE(int x, int y, const char* content, int content_length, int mode) override;
    void printBarcodeDMATRIX(int x, int y, int rotation, const char* content, int content_length, int rows,
                             int columns, int module_size) override;
    void selectPrinterCodepage(unsigned int code_page) override;
    void SetEnglishFontName(const char* Enfont_name, int value) override;
    void rfidLogData(char* receive_buf, unsigned int* length) override;
    void rfidCalibrateTransponderPosition(const char* start, const char* end, const char* step, const char* power,
                                          int antenna) override;
    void rfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) override;
    void rfidReadFormat(int operation, int start, int count, int format, char* receive_buf,
                        unsigned int* length) override;
    void rfidRetriesNum(int retries) override;
    void rfidReadAndWritePowerLevel(int read_power, int write_power) override;
    void rfidVerifyEncoding(int action) override;
    void rfidLockOrUnlockTagMemory(int kill, int access, int epc, int user) override;
    void rfidLockMemorySectionPermanently(int start_block, int block_count) override;
    void rfidSetUpParameters(int tag_type, const char* position, int void_length, int retries, int error, int signal,
                             int antenna) override;

protected:
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }
    // The picture of an image object as the raster of this language; code 2 for other depths.
    struct Raster {
        int bytesPerRow = 0;
        int rows = 0;
        std::vector<unsigned char> bits;
    };
    Raster rasterOf(const char* op, CImage* image) const;
    // Sends the picture of an image object, as a graphic (storedGraphic) or an image.
    void sendImage(const char* op, int x, int y, CImage* image, bool storedGraphic);
    // Calls send once per label column with the shift of that column's x coordinates.
    template <class Send>
    void forColumns(Send send) const;
    // The checks of a barcode's content: not null (code 2), a length of 0 or more (code 2).
    void checkContent(const char* op, const char* content, int content_length) const;
    // The language refuses op (in line, code 11) when its traits say so.
    void refuseIf(uint32_t operation, const char* op) const;

    PartBinding m_binding;
    LabelEditTraits m_traits;
};
