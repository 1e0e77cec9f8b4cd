// The command builder of the GvrA language: STX/SOH records ended by CR LF, label fields as
// fixed-width decimal records led by a rotation digit. Label records, and the print mode that the
// print record follows, in CommandMethordGvrA.cpp; queries in CommandMethordGvrAQueries.cpp;
// settings in CommandMethordGvrASettings.cpp; control commands in CommandMethordGvrAControl.cpp;
// downloads in CommandMethordGvrADownloads.cpp.
#pragma once
#include <string>
#include <vector>

#include "valdric/CommandMethordLanguage.h"

// Formats each command as text and passes it to the inherited send, sendBytes or query helpers.
// Methods that check their arguments answer 3 before the first byte goes out. Where several
// records are sent, the result of the last send is returned and earlier ones are not looked at,
// except in cmdDeleteFile, which returns 0. In label records the row (y) comes before the column
// (x).
class CommandMethordGvrA : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrA(Printer* printer);

    // Label format.
    int cmdSetLabelSize(int width, int height) override;
    // A one-character font is written as its digit, a three-character font after a 9, and another
    // length answers 3. Font "3" at 90 degrees, width 2, height 1, x 50, y 100 starts
    // "232100001000050". The reverse argument is not used.
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override;
    // The wide width comes before the narrow one, each as a single character: 9 is "9", 10 is "B",
    // 22 is "N". Type 5, rotation 0, wide 12, narrow 4 and height 80 start "1FD4080". The readable
    // argument is not used.
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override;
    // Security 1 to 8 is sent as 0 to 7. Rows must be 0 or 3 to 90, columns 0 to 30.
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight,
                              int moduleWidth, int rows, int columns) override;
    // The length field counts three characters more than the data, for the error correction
    // character, the "A" and the comma: 10 bytes of data give 0013. Rotation and model are not
    // used.
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                          int magnification, int model) override;
    // Here the length field is the data length itself. Rotation, rows and columns are not used.
    int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows, int columns,
                               int moduleSize) override;
    int cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) override;
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    // The end with the smaller x is written first and repeated at the close of the record:
    // (300,10) to (100,40) gives 0040 0100, 0010 0300, 0040 0100.
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    // The width is sent in dots, low byte first: 100 bytes per row are 800 dots, sent as 0x20
    // 0x03. The raster follows the header unchanged, then CR LF.
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    // Until cmdSetPrintPara is called the mode is 1 and the value 0, so "JP000" goes out before
    // the closing record. The copies argument is not used.
    int cmdPrintLabels(int sets, int copies) override;
    // The font record goes first, then the signed size: -12 is sent as "#B-012".
    int cmdSetEnglishFontName(const char* font, int size) override;
    // From here to cmdReserved3 the overrides send nothing and still return 0, so the result does
    // not show that a command had no effect.
    int cmdPrintEllipse(int, int, int, int, int) override { return 0; }
    int cmdPrintStoredGraphic(int, int, int, int, const unsigned char*) override { return 0; }
    int cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) override { return 0; }
    int cmdPrintStoredFormat(const char*, const tagKeyValue*, unsigned int) override { return 0; }
    int cmdDownloadFormat(const unsigned char*, unsigned int, const char*) override { return 0; }
    int cmdDownloadImage(int, int, int, int, int) override { return 0; }
    int cmdClearPrintBuffer() override { return 0; }
    int cmdStartFormat(int, int, int, int, int) override { return 0; }
    int cmdReserved1(int, int, int, int, int, int) override { return 0; }
    int cmdReserved2(int) override { return 0; }
    int cmdReserved3(int) override { return 0; }

    // Settings and control.
    int cmdSetPrintSpeed(int speed) override;
    int cmdSetDensity(int density) override;
    int cmdSetPaperMode(int mode) override;
    int cmdSetSensorMode(int mode) override;
    // Mode 1 with method 2 gives 0x30 + 0x80, sent as the hex digits "b0".
    int cmdSetPrintPara(int mode, int method) override;
    // Sends nothing: a value of 0 to 240 is kept until cmdPrintLabels writes it.
    int cmdSetPrintParaValue(int value) override;
    int cmdSetPrintDirection(int direction) override;
    int cmdSetReferencePoint(int x, int y) override;
    int cmdRestoreDefaults() override;
    int cmdFormatFlash() override;
    int cmdDeleteFile(const char* name) override;
    int cmdFeedLabel() override;
    int cmdCutPaper() override;
    int cmdCalibrateMedia() override;
    int cmdRebootPrinter() override;
    int cmdPrintSelfTest() override;
    int cmdPrintConfiguration() override;
    int cmdSetClock(int, int, int, int, int, int) override { return 0; }
    int cmdSetLabelOffset(int, int) override { return 0; }
    int cmdSetTearOffset(int) override { return 0; }
    int cmdBindPrinter(unsigned int) override { return 0; }
    int cmdReservedControl() override { return 0; }
    int cmdPausePrinting() override { return 0; }
    int cmdResumePrinting() override { return 0; }
    int cmdCancelAllJobs() override { return 0; }
    // The picture is converted before the first send, so a failed conversion leaves the printer
    // untouched.
    int cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode, int threshold) override;
    // The bytes are sent as given, so they must already pass isMonoPcx.
    int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) override;

    // Queries.
    int cmdGetPrinterStatus(tagPrinterStatus* status) override;
    int cmdGetPrinterName(char* buffer, unsigned int size) override;
    int cmdGetFirmwareVersion(char* buffer, unsigned int size) override;
    int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                           unsigned int* bytes) override;
    int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                            unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                             unsigned int* bytes) override;
    int cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity, unsigned int* length,
                                unsigned int* bytes) override;
    int cmdGetPrintDirection() override { return 1; }
    // Returns 0 without a query and leaves the record as the caller passed it.
    int cmdGetPrinterStatusEX(tagPrinterStatus*) override { return 0; }
    int cmdGetSerialNumber(char*, unsigned int) override { return 0; }
    int cmdGetSDKVersion(char*, unsigned int) override { return 0; }
    int cmdGetPrintPcsNum(int) override { return 0; }
    int cmdReadCount(int*, int*, char*) override { return 0; }

    // The module listing of a "WF" or "WG" query: free bytes of RAM and flash, the names of the
    // modules' files (at most kMaxNames, each at most 259 characters).
    struct MemoryListing {
        int ramFree = 0;
        int flashFree = 0;
        std::vector<std::string> names;
    };
    // Appends to listing.names, so pass a fresh listing. A module that the reply does not report
    // keeps its free bytes at 0.
    int cmdParseMemoryReply(const char* query, MemoryListing& listing);

    // The rotation digit: 0 degrees 1, 90 2, 180 3, 270 4, anything else 1.
    static int rotationDigit(int degrees);
};
