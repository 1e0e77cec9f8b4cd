// Label editing of a language part: the builder binding and, for every operation, the refusal of a
// language that lacks it (the in line, then code 11). The language classes override what their
// language does.
#pragma once
#include "valdric/LabelEdit.h"
#include "valdric/PartBinding.h"
#include "valdric/SdkExport.h"

class VALDRIC_API LabelEditLanguage : public LabelEdit {
public:
    LabelEditLanguage(Printer* printer, PrinterLanguage language, const char* className,
         PartBinding::Trace trace = PartBinding::TRACED);

    void setLabelSize(int width, int height) override;
    void printText(int x, int y, const char* font_name, const char* text, int text_length, int rotation, int width, int height, int reverse) override;
    void printTextUseTTF(int x, int y, const char* font_name, int width, int height, const char* text, int rotation, int underline, int bold, int italic) override;
    void printBarcode1D(int x, int y, int type, int rotation, const char* content, int content_length, int height, int readable, int narrow_width, int wide_width) override;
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
    void printBarcodePDF417(int x, int y, int rotation, const char* content, int content_length, int security_level, int module_width, int row_height, int rows, int columns) override;
    void printBarcodeQR(int x, int y, int rotation, const char* content, int content_length, int error_correction, int magnification, int model) override;
    void printBarcodeMAXICODE(int x, int y, const char* content, int content_length, int mode) override;
    void printBarcodeDMATRIX(int x, int y, int rotation, const char* content, int content_length, int rows, int columns, int module_size) override;
    void selectPrinterCodepage(unsigned int code_page) override;
    void SetEnglishFontName(const char* Enfont_name, int value) override;
    void rfidLogData(char* receive_buf, unsigned int* length) override;
    void rfidCalibrateTransponderPosition(const char* start, const char* end, const char* step, const char* power, int antenna) override;
    void rfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) override;
    void rfidReadFormat(int operation, int start, int count, int format, char* receive_buf, unsigned int* length) override;
    void rfidRetriesNum(int retries) override;
    void rfidReadAndWritePowerLevel(int read_power, int write_power) override;
    void rfidVerifyEncoding(int action) override;
    void rfidLockOrUnlockTagMemory(int kill, int access, int epc, int user) override;
    void rfidLockMemorySectionPermanently(int start_block, int block_count) override;
    void rfidSetUpParameters(int tag_type, const char* position, int void_length, int retries, int error, int signal, int antenna) override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
};
