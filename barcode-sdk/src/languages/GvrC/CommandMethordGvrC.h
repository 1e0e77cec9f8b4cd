// The command builder of the GvrC language: text lines ended by CR LF, a label opened by a "!"
// header and printed by "PRINT", device commands led by "! U1". Label lines in
// CommandMethordGvrC.cpp; queries in CommandMethordGvrCQueries.cpp; settings in
// CommandMethordGvrCSettings.cpp; control commands in CommandMethordGvrCControl.cpp; downloads in
// CommandMethordGvrCDownloads.cpp. Its status and setting reads are those of GvrZ
// (CommandMethordSharedReads).
#pragma once
#include <string>
#include <vector>

#include "builder/CommandMethordSharedReads.h"

class CommandMethordGvrC : public CommandMethordSharedReads {
public:
    explicit CommandMethordGvrC(Printer* printer);

    // Label format.
    int cmdStartFormat(int a, int b, int c, int d, int e) override;
    int cmdSetLabelSize(int width, int height) override;
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override;
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override;
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight,
                              int moduleWidth, int rows, int columns) override;
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                          int magnification, int model) override;
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    int cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) override;
    int cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdPrintLabels(int sets, int copies) override;
    int cmdPrintBarcodeDMATRIX(int, int, int, const char*, int, int, int, int) override { return 0; }
    int cmdPrintStoredGraphic(int, int, int, int, const unsigned char*) override { return 0; }
    int cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) override { return 0; }
    int cmdReserved1(int, int, int, int, int, int) override { return 0; }
    int cmdReserved2(int) override { return 0; }
    int cmdReserved3(int) override { return 0; }

    // Settings and control.
    int cmdFeedLabel() override;
    int cmdCalibrateMedia() override;
    int cmdRebootPrinter() override;
    int cmdPrintSelfTest() override;
    int cmdPrintConfiguration() override;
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
    int cmdSetPrintDirection(int direction) override;
    int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadImage(int, int, int, int, int) override { return 0; }
    int cmdPausePrinting() override { return 0; }
    int cmdResumePrinting() override { return 0; }
    int cmdCancelAllJobs() override { return 0; }

    // Queries.
    int cmdGetPrinterStatus(tagPrinterStatus* status) override;
    int cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                             unsigned int* bytes) override;
    int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                            unsigned int* bytes) override;
    int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                           unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetSDKVersion(char* buffer, unsigned int size) override { return sdkVersionText(buffer, size); }
    int cmdGetPrintDensity() override { return 2; }
    int cmdGetPrinterStatusEX(tagPrinterStatus*) override { return 0; }
    int cmdGetPrintPcsNum(int) override { return 0; }
    int cmdReadCount(int*, int*, char*) override { return 0; }

    // The ratio code of a narrow and a wide bar width (narrow not 0).
    static int ratioCode(unsigned int narrow, unsigned int wide);
    // The check value of a "! CISDF" download: the 16-bit two's complement of the byte sum.
    static unsigned int checkValue(const unsigned char* bytes, unsigned int length);
    // The first words of a "! U1 DIR" listing's file lines (at most kMaxNames), whole: the
    // extension test sees the full name, the slot copy cuts it.
    static std::vector<std::string> directoryNames(const unsigned char* reply, unsigned int length);

private:
    int download(const unsigned char* bytes, unsigned int length, const char* name, const char* extension);
};
