// A language builder before its commands are written: it answers 2 (not supported, nothing
// sent) to every operation but cmdPrintTriangle, which draws the three sides with cmdPrintLine.
// The language builders derive from it and override what they send.
#pragma once
#include <string>
#include <vector>

#include "valdric/CommandMethord.h"
#include "valdric/SdkExport.h"

class VALDRIC_API CommandMethordLanguage : public CommandMethord {
public:
    CommandMethordLanguage(Printer* printer, PrinterLanguage language);

    int cmdGetPrinterStatus(tagPrinterStatus* status) override;
    int cmdGetPrinterStatusEX(tagPrinterStatus* status) override;
    int cmdGetPrinterLanguage() override;
    int cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count, unsigned int* bytes) override;
    int cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity, unsigned int* length, unsigned int* bytes) override;
    int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count, unsigned int* bytes) override;
    int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count, unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetPrinterName(char* buffer, unsigned int size) override;
    int cmdGetPrintSpeed() override;
    int cmdGetPrintDensity() override;
    int cmdGetPaperMode() override;
    int cmdGetResolution() override;
    int cmdGetSensorMode() override;
    int cmdGetLabellength() override;
    int cmdGetFirmwareVersion(char* buffer, unsigned int size) override;
    int cmdGetSerialNumber(char* buffer, unsigned int size) override;
    int cmdGetSDKVersion(char* buffer, unsigned int size) override;
    int cmdGetTearOffset() override;
    int cmdGetPrintMode() override;
    int cmdGetPrintMethod() override;
    int cmdGetPrintVerticalOffset() override;
    int cmdGetPrintHorizontalOffset() override;
    int cmdGetPrintDirection() override;
    int cmdGetPrintPcsNum(int flag) override;
    int cmdReadCount(int* count, int* second, char* status) override;
    int cmdPrintLabels(int sets, int copies) override;
    int cmdFeedLabel() override;
    int cmdCutPaper() override;
    int cmdCalibrateMedia() override;
    int cmdRebootPrinter() override;
    int cmdPrintSelfTest() override;
    int cmdPrintConfiguration() override;
    int cmdReservedControl() override;
    int cmdResumePrinting() override;
    int cmdPausePrinting() override;
    int cmdCancelAllJobs() override;
    int cmdRestoreDefaults() override;
    int cmdDeleteFile(const char* name) override;
    int cmdFormatFlash() override;
    int cmdSetClock(int month, int day, int year, int hour, int minute, int second) override;
    int cmdSetPrintSpeed(int speed) override;
    int cmdSetDensity(int density) override;
    int cmdSetPaperMode(int mode) override;
    int cmdSetSensorMode(int mode) override;
    int cmdSetTearOffset(int offset) override;
    int cmdSetPrintPara(int mode, int method) override;
    int cmdSetLabelOffset(int shift, int top) override;
    int cmdSetPrintDirection(int direction) override;
    int cmdBindPrinter(unsigned int unused) override;
    int cmdSetReferencePoint(int x, int y) override;
    int cmdStartingCounter(int flag) override;
    int cmdStopCounting() override;
    int cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) override;
    int cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadImage(int a, int b, int c, int d, int e) override;
    int cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode, int threshold) override;
    int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdSetLabelSize(int width, int height) override;
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width, int reverse) override;
    int cmdPrintTextUseTTF(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j) override;
    int cmdReserved1(int a, int b, int c, int d, int e, int f) override;
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable, int narrow, int wide) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintStoredGraphic(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    int cmdPrintEllipse(int x, int y, int width, int height, int thickness) override;
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    // Three cmdPrintLine calls, 1 to 2, 1 to 3 and 2 to 3; the result of the last.
    int cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) override;
    int cmdEndFormat() override;
    int cmdReserved2(int a) override;
    int cmdReserved3(int a) override;
    int cmdClearPrintBuffer() override;
    int cmdStartFormat(int a, int b, int c, int d, int e) override;
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight, int moduleWidth, int rows, int columns) override;
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection, int magnification, int model) override;
    int cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) override;
    int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows, int columns, int moduleSize) override;
    int cmdSelectPrinterCodepage(int code) override;
    int cmdSetPrintParaValue(int value) override;
    int cmdSetEnglishFontName(const char* font, int size) override;
    int cmdRfidLogData() override;
    int cmdRfidCalibrateTransponderPosition(const char* a, const char* b, const char* c, const char* d, int letter) override;
    int cmdRfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) override;
    int cmdRfidReadFormat(int operation, int start, int count, int format) override;
    int cmdRfidRetriesNum(int retries) override;
    int cmdRfidReadAndWritePowerLevel(int readPower, int writePower) override;
    int cmdRfidVerifyEncoding(int letter) override;
    int cmdRfidLockOrUnlockTagMemory(int a, int b, int c, int d) override;
    int cmdRfidLockMemorySectionPermanently(int startBlock, int blockCount) override;
    int cmdRfidSetUpParameters(int a, const char* b, int c, int d, int e, int f, int g) override;

    // A listing of stored files: the query, the text that ends its reply, how the reply splits
    // into names, and the class and operation that its trace notes name.
    struct Listing {
        const char* cls;
        const char* op;
        const char* query;
        const char* marker;
        std::vector<std::string> (*split)(const unsigned char* reply, unsigned int length);
    };
    static constexpr unsigned int kNameSlot = 260;
    static constexpr unsigned int kMaxNames = 100;
    // Copies names into destination's 260-byte slots (only whole slots that fit capacity; each
    // name cut at 259 characters); *count and *bytes (when given) tell how many were listed.
    static void copyNames(const std::vector<std::string>& names, char* destination, unsigned int capacity,
                          unsigned int* count, unsigned int* bytes);
    // The drive and name of a stored file: drive R or E, a valid name. 0, or 3 for another form.
    static int storedName(const char* path, std::string& drive, std::string& name);

protected:
    // The listed names that contain one of extensions (null-ended; a substring test, so
    // "A.TTF.BAK" counts as a font), copied as copyNames does. 0.
    int listNamesContaining(const Listing& listing, const char* const* extensions, char* destination,
                            unsigned int capacity, unsigned int* count, unsigned int* bytes);
    // Notes in the trace log that a listing named more files than its slots (nothing for 0).
    static void noteDropped(const char* cls, const char* op, unsigned int dropped);
    // Notes in the trace log that a listing was longer than its reply buffer and cut there
    // (nothing when it was not).
    static void noteCut(const char* cls, const char* op, bool cut);
    // A field's data as the caller's bytes; none for a null pointer or a length below 1.
    static std::string fieldData(const char* data, int length);
    // Writes one command text (0); an empty text writes nothing.
    int send(const std::string& text);
    // Writes file bytes (0).
    int sendBytes(const unsigned char* bytes, unsigned int length);
    // A query's reply text, up to its first zero byte; with end, read until it is whole
    // (queryWhole).
    std::string replyText(const char* query, AnswerEnd end = nullptr);
    // The reply text into buffer (size - 1 characters at most and a terminator); 3 without room.
    int textQuery(const char* query, char* buffer, unsigned int size);

private:
    PrinterLanguage m_language;
};
