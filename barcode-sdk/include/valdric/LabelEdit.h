// The label editing part of a printer: label size, text, barcodes, pictures, shapes, columns,
// code page and the RFID commands of a label. One subclass per command language. Every operation
// runs on the caller's thread, writes its commands through the printer's builder and throws an
// ExceptionSDK pointer on failure (11 where the language lacks it). Slot order is part of the
// interface. Coordinates and sizes are printer dots; rotations are degrees.
#pragma once
#include "valdric/PrinterLanguage.h"
#include "valdric/SdkExport.h"

class Printer;
class CImage;

// The picture-file form of printImage that stores the picture as a graphic of the label
// (GvrZ only). C++ cannot overload on the same argument list twice: this type tells it apart.
struct StoredGraphicFile {
    const char* path;
};
// The image-object form of the same (slot 32 of LabelEditGvrZ).
struct StoredGraphicImage {
    CImage* image;
};

class VALDRIC_API LabelEdit {
public:
    LabelEdit(Printer* printer, PrinterLanguage language);
    virtual ~LabelEdit();
    LabelEdit(const LabelEdit&) = delete;
    LabelEdit& operator=(const LabelEdit&) = delete;

    virtual void setLabelSize(int width, int height) = 0;
    virtual void printText(int x, int y, const char* font_name, const char* text, int text_length, int rotation,
                           int width, int height, int reverse) = 0;
    virtual void printTextUseTTF(int x, int y, const char* font_name, int width, int height, const char* text,
                                 int rotation, int underline, int bold, int italic) = 0;
    virtual void printBarcode1D(int x, int y, int type, int rotation, const char* content, int content_length,
                                int height, int readable, int narrow_width, int wide_width) = 0;
    virtual void printStoredImage(int x, int y, const char* image_name) = 0;
    virtual void printImage(int x, int y, CImage* image) = 0;
    virtual void printImage(int x, int y, const char* image_name) = 0;
    virtual void printImage(int x, int y, StoredGraphicFile image_name) = 0;
    virtual void endFormat() = 0;
    virtual void printRectangle(int x, int y, int width, int height, int thickness) = 0;
    virtual void printEllipse(int x, int y, int width, int height, int thickness) = 0;
    virtual void printLine(int x1, int y1, int x2, int y2, int thickness) = 0;
    virtual void printTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) = 0;
    virtual void setColumn(int count, int gap) = 0;
    virtual void clearPrintBuffer() = 0;
    virtual void printBarcodePDF417(int x, int y, int rotation, const char* content, int content_length,
                                    int security_level, int module_width, int row_height, int rows,
                                    int columns) = 0;
    virtual void printBarcodeQR(int x, int y, int rotation, const char* content, int content_length,
                                int error_correction, int magnification, int model) = 0;
    virtual void printBarcodeMAXICODE(int x, int y, const char* content, int content_length, int mode) = 0;
    virtual void printBarcodeDMATRIX(int x, int y, int rotation, const char* content, int content_length, int rows,
                                     int columns, int module_size) = 0;
    virtual void selectPrinterCodepage(unsigned int code_page) = 0;
    virtual void SetEnglishFontName(const char* Enfont_name, int value) = 0;
    virtual void rfidLogData(char* receive_buf, unsigned int* length) = 0;
    virtual void rfidCalibrateTransponderPosition(const char* start, const char* end, const char* step,
                                                  const char* power, int antenna) = 0;
    virtual void rfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) = 0;
    virtual void rfidReadFormat(int operation, int start, int count, int format, char* receive_buf,
                                unsigned int* length) = 0;
    virtual void rfidRetriesNum(int retries) = 0;
    virtual void rfidReadAndWritePowerLevel(int read_power, int write_power) = 0;
    virtual void rfidVerifyEncoding(int action) = 0;
    virtual void rfidLockOrUnlockTagMemory(int kill, int access, int epc, int user) = 0;
    virtual void rfidLockMemorySectionPermanently(int start_block, int block_count) = 0;
    virtual void rfidSetUpParameters(int tag_type, const char* position, int void_length, int retries, int error,
                                     int signal, int antenna) = 0;

protected:
    Printer* getPrinter() const { return m_printer; }

    // Column layout: each drawing operation is repeated columnCount times, shifted right by
    // columnGap + labelWidth; 0 and 1 mean one column.
    int columnGap = 0;
    int columnCount = 1;
    int labelWidth = 0;

private:
    Printer* m_printer;
};
