// The command builder of the GvrZ language. Label commands, images, code pages and stored
// formats in CommandMethordGvrZ.cpp; status, listings and counters in
// CommandMethordGvrZQueries.cpp (the name, firmware, serial and setting reads are the
// CommandMethordSharedReads ones); settings in CommandMethordGvrZSettings.cpp; control commands
// in CommandMethordGvrZControl.cpp; downloads in CommandMethordGvrZDownloads.cpp; RFID commands
// in CommandMethordGvrZRfid.cpp.
#pragma once
#include <string>
#include <vector>

#include "builder/CommandMethordSharedReads.h"
#include "builder/UnaskedReports.h"

class CommandMethordGvrZ : public CommandMethordSharedReads {
public:
    explicit CommandMethordGvrZ(Printer* printer);

    // Label frame, fields and images.
    int cmdSetLabelSize(int width, int height) override;
    int cmdEndFormat() override;
    int cmdPrintLabels(int sets, int copies) override;
    int cmdSelectPrinterCodepage(int code) override;
    int cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) override;
    int cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override;
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override;
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight,
                              int moduleWidth, int rows, int columns) override;
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                          int magnification, int model) override;
    int cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) override;
    int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows, int columns,
                               int moduleSize) override;
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    int cmdPrintEllipse(int x, int y, int width, int height, int thickness) override;
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintStoredGraphic(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) override { return 0; }
    int cmdReserved1(int, int, int, int, int, int) override { return 0; }
    int cmdReserved2(int) override { return 0; }
    int cmdReserved3(int) override { return 0; }
    int cmdClearPrintBuffer() override { return 0; }
    int cmdStartFormat(int, int, int, int, int) override { return 0; }

    // Status, listings and setting reads.
    int cmdGetPrinterStatus(tagPrinterStatus* status) override;
    int cmdGetPrinterStatusEX(tagPrinterStatus* status) override;
    int cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                             unsigned int* bytes) override;
    int cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity, unsigned int* length,
                                unsigned int* bytes) override;
    int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                            unsigned int* bytes) override;
    int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                           unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetSDKVersion(char*, unsigned int) override { return 0; }
    int cmdGetPrintPcsNum(int flag) override;
    int cmdReadCount(int* count, int* second, char* status) override;

    // Settings, control, downloads and RFID.
    int cmdRestoreDefaults() override;
    int cmdDeleteFile(const char* name) override;
    int cmdFormatFlash() override;
    int cmdSetClock(int month, int day, int year, int hour, int minute, int second) override;
    int cmdSetPrintSpeed(int speed) override;
    int cmdSetDensity(int density) override;
    int cmdSetPaperMode(int mode) override;
    int cmdSetSensorMode(int) override { return 0; }
    int cmdSetTearOffset(int offset) override;
    int cmdSetPrintPara(int mode, int method) override;
    int cmdSetLabelOffset(int shift, int top) override;
    int cmdSetPrintDirection(int direction) override;
    int cmdBindPrinter(unsigned int) override { return 0; }
    int cmdSetReferencePoint(int x, int y) override;
    int cmdStartingCounter(int flag) override;
    int cmdStopCounting() override;
    int cmdFeedLabel() override;
    int cmdCutPaper() override;
    int cmdCalibrateMedia() override;
    int cmdRebootPrinter() override;
    int cmdPrintSelfTest() override;
    int cmdPrintConfiguration() override;
    int cmdReservedControl() override { return 0; }
    int cmdPausePrinting() override;
    int cmdResumePrinting() override;
    int cmdCancelAllJobs() override;
    int cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdDownloadImage(int, int, int, int, int) override { return 0; }
    int cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode, int threshold) override;
    int cmdDownloadPCX(const unsigned char*, unsigned int, const char*) override { return 2; }
    int cmdRfidLogData() override;
    int cmdRfidCalibrateTransponderPosition(const char* a, const char* b, const char* c, const char* d,
                                            int letter) override;
    int cmdRfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) override;
    int cmdRfidReadFormat(int operation, int start, int count, int format) override;
    int cmdRfidRetriesNum(int retries) override;
    int cmdRfidReadAndWritePowerLevel(int readPower, int writePower) override;
    int cmdRfidVerifyEncoding(int letter) override;
    int cmdRfidLockOrUnlockTagMemory(int a, int b, int c, int d) override;
    int cmdRfidLockMemorySectionPermanently(int startBlock, int blockCount) override;
    int cmdRfidSetUpParameters(int a, const char* b, int c, int d, int e, int f, int g) override;

    // The rotation letter of the language: 0 N, 90 R, 180 I, 270 B, anything else N.
    static char rotationLetter(int degrees);

    // The file listing record of a "^HW" listing: the numbers of its second and third dash lines
    // and the names of its file lines (at most kMaxNames of 259 characters; dropped counts the
    // rest).
    struct FileListing {
        int first = 0;
        int second = 0;
        std::vector<std::string> names;
        unsigned int dropped = 0;
    };
    // Asks for the listing of pattern ("^XA^HW<pattern>^XZ", read up to ETX) and walks it.
    FileListing readFileListing(const char* pattern);

    // The count report that a counting printer sends on its own after each label (STX, the count
    // field in characters 1 to 8, the second in 10 and 11, the flags in 13 to 17, then spaces,
    // ETX and CR LF where they follow): its length at bytes, or UnaskedReports::kNone or kPartial.
    static long countReportAt(const unsigned char* bytes, size_t length);

private:
    // Count reports that came before readCount asked for them.
    UnaskedReports m_countReports{&CommandMethordGvrZ::countReportAt};

    // One gather read of what the printer sent, into bytes sized to a reply buffer
    // (Connection::kReplyBufferSize, zero after what came): the reports a batch of labels left
    // unread come in one read, room for more of them than are kept. The bytes read; code 10 for
    // more. The counter reads of readCount and getPrintPcsNum.
    unsigned int readSent(std::vector<unsigned char>& bytes);

    // The names of a "^HW" listing of pattern, the kept ones into destination's 260-byte slots.
    int listNames(const char* pattern, bool (*keep)(const std::string&), char* destination, unsigned int capacity,
                  unsigned int* count, unsigned int* bytes);
};
