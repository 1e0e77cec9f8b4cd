// The command builder of the GvrT language: upper-case command words with comma-separated
// parameters, texts between double quotes, ESC commands for status, feed and reset. Label lines
// in CommandMethordGvrT.cpp; queries in CommandMethordGvrTQueries.cpp; settings in
// CommandMethordGvrTSettings.cpp; control commands in CommandMethordGvrTControl.cpp; downloads in
// CommandMethordGvrTDownloads.cpp. Its setting reads (CommandMethordSharedReads) and its "~DY"
// downloads (builder/DyDownload) are those of GvrZ.
#pragma once
#include <string>
#include <vector>

#include "builder/CommandMethordSharedReads.h"

class CommandMethordGvrT : public CommandMethordSharedReads {
public:
    explicit CommandMethordGvrT(Printer* printer);

    // Label format.
    int cmdSetLabelSize(int width, int height) override;
    int cmdClearPrintBuffer() override;
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override;
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override;
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight,
                              int moduleWidth, int rows, int columns) override;
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                          int magnification, int model) override;
    int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows, int columns,
                               int moduleSize) override;
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    int cmdPrintEllipse(int x, int y, int width, int height, int thickness) override;
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    int cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) override;
    int cmdSelectPrinterCodepage(int code) override;
    int cmdPrintLabels(int sets, int copies) override;
    int cmdPrintStoredGraphic(int, int, int, int, const unsigned char*) override { return 0; }
    int cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) override { return 0; }
    int cmdPrintStoredFormat(const char*, const tagKeyValue*, unsigned int) override { return 0; }
    int cmdDownloadFormat(const unsigned char*, unsigned int, const char*) override { return 0; }
    int cmdStartFormat(int, int, int, int, int) override { return 0; }
    int cmdReserved1(int, int, int, int, int, int) override { return 0; }
    int cmdReserved2(int) override { return 0; }
    int cmdReserved3(int) override { return 0; }

    // Settings and control.
    int cmdSetPrintSpeed(int speed) override;
    int cmdSetDensity(int density) override;
    int cmdSetPaperMode(int mode) override;
    int cmdSetPrintPara(int mode, int ribbon) override;
    int cmdSetPrintDirection(int direction) override;
    int cmdSetTearOffset(int offset) override;
    int cmdSetReferencePoint(int x, int y) override;
    int cmdSetClock(int month, int day, int year, int hour, int minute, int second) override;
    int cmdRestoreDefaults() override;
    int cmdDeleteFile(const char* name) override;
    int cmdFormatFlash() override;
    int cmdFeedLabel() override;
    int cmdCutPaper() override;
    int cmdCalibrateMedia() override;
    int cmdRebootPrinter() override;
    int cmdPrintSelfTest() override;
    int cmdPrintConfiguration() override;
    int cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode, int threshold) override;
    int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadImage(int, int, int, int, int) override { return 0; }
    int cmdReservedControl() override { return 0; }
    int cmdBindPrinter(unsigned int) override { return 0; }
    int cmdPausePrinting() override { return 0; }
    int cmdResumePrinting() override { return 0; }
    int cmdCancelAllJobs() override { return 0; }

    // Queries.
    int cmdGetPrinterStatus(tagPrinterStatus* status) override;
    int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                            unsigned int* bytes) override;
    int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                           unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetSDKVersion(char* buffer, unsigned int size) override { return sdkVersionText(buffer, size); }
    int cmdGetPrinterStatusEX(tagPrinterStatus*) override { return 0; }
    int cmdGetPrintPcsNum(int) override { return 0; }
    int cmdReadCount(int*, int*, char*) override { return 0; }

    // The names of a "~!F" reply: each run of bytes before a CR (at most kMaxNames, whole: the
    // slot copy cuts them); bytes after the last CR are no name.
    static std::vector<std::string> fileNames(const unsigned char* reply, unsigned int length);

private:
    // The field data between double quotes and CR LF.
    int sendQuoted(const std::string& head, const char* data, int length);
};
