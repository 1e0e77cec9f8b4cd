// The command builder of one printer: turns the parts' operations into the command texts of one
// printer language and exchanges them with the printer through its connection. One builder per
// printer, shared by its six parts and owned by SingletonCommandMethord. Every operation runs on
// the caller's thread and blocks for the printer's I/O; connection failures pass through as
// ExceptionSDK pointers. Results: 0 sent (or nothing to send), 2 not supported (nothing sent),
// 3 bad argument (nothing sent), 5 out of memory. Slot order is part of the interface.
#pragma once
#include <string>

#include "valdric/PrinterLanguage.h"
#include "valdric/Records.h"
#include "valdric/SdkExport.h"

class Printer;
class UnaskedReports;

class VALDRIC_API CommandMethord {
public:
    explicit CommandMethord(Printer* printer);
    virtual ~CommandMethord();
    CommandMethord(const CommandMethord&) = delete;
    CommandMethord& operator=(const CommandMethord&) = delete;

    virtual int cmdGetPrinterStatus(tagPrinterStatus* status) = 0;
    virtual int cmdGetPrinterStatusEX(tagPrinterStatus* status) = 0;
    virtual int cmdGetPrinterLanguage() = 0;
    // Serve no query: every builder answers 0.
    virtual int cmdIsReadyToPrint();
    virtual int cmdIsPaused();
    virtual int cmdIsPaperOut();
    virtual int cmdIsPaperNearOut();
    virtual int cmdIsHeadTooHot();
    virtual int cmdIsHeadOpened();
    virtual int cmdIsReceiveBufferFull();
    virtual int cmdIsRibbonOut();
    virtual int cmdIsRibbonNearOut();
    virtual int cmdIsCutterError();
    virtual int cmdIsPrinterBusy();
    virtual int cmdHasOtherError();
    // Name lists: 260-byte slots, one name each, as many whole slots as capacity (bytes) holds;
    // destination null reports only the sizes. count may be null; bytes is always written.
    virtual int cmdGetFormatFileName(char* destination, unsigned int capacity, unsigned int* count,
                                     unsigned int* bytes) = 0;
    virtual int cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity,
                                        unsigned int* length, unsigned int* bytes) = 0;
    virtual int cmdGetImageFileName(char* destination, unsigned int capacity, unsigned int* count,
                                     unsigned int* bytes) = 0;
    virtual int cmdGetFontFileName(char* destination, unsigned int capacity, unsigned int* count,
                                     unsigned int* bytes) = 0;
    virtual int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) = 0;
    // Text queries write at most size - 1 characters and a terminator.
    virtual int cmdGetPrinterName(char* buffer, unsigned int size) = 0;
    virtual int cmdGetPrintSpeed() = 0;
    virtual int cmdGetPrintDensity() = 0;
    virtual int cmdGetPaperMode() = 0;
    virtual int cmdGetResolution() = 0;
    virtual int cmdGetSensorMode() = 0;
    virtual int cmdGetLabellength() = 0;
    virtual int cmdGetFirmwareVersion(char* buffer, unsigned int size) = 0;
    virtual int cmdGetSerialNumber(char* buffer, unsigned int size) = 0;
    virtual int cmdGetSDKVersion(char* buffer, unsigned int size) = 0;
    virtual int cmdGetTearOffset() = 0;
    virtual int cmdGetPrintMode() = 0;
    virtual int cmdGetPrintMethod() = 0;
    virtual int cmdGetPrintVerticalOffset() = 0;
    virtual int cmdGetPrintHorizontalOffset() = 0;
    virtual int cmdGetPrintDirection() = 0;
    virtual int cmdGetPrintPcsNum(int flag) = 0;
    virtual int cmdReadCount(int* count, int* second, char* status) = 0;
    virtual int cmdPrintLabels(int sets, int copies) = 0;
    virtual int cmdFeedLabel() = 0;
    virtual int cmdCutPaper() = 0;
    virtual int cmdCalibrateMedia() = 0;
    virtual int cmdRebootPrinter() = 0;
    virtual int cmdPrintSelfTest() = 0;
    virtual int cmdPrintConfiguration() = 0;
    virtual int cmdReservedControl() = 0;
    virtual int cmdResumePrinting() = 0;
    virtual int cmdPausePrinting() = 0;
    virtual int cmdCancelAllJobs() = 0;
    virtual int cmdRestoreDefaults() = 0;
    virtual int cmdDeleteFile(const char* name) = 0;
    virtual int cmdFormatFlash() = 0;
    virtual int cmdSetClock(int month, int day, int year, int hour, int minute, int second) = 0;
    virtual int cmdSetPrintSpeed(int speed) = 0;
    virtual int cmdSetDensity(int density) = 0;
    virtual int cmdSetPaperMode(int mode) = 0;
    virtual int cmdSetSensorMode(int mode) = 0;
    virtual int cmdSetTearOffset(int offset) = 0;
    virtual int cmdSetPrintPara(int mode, int method) = 0;
    virtual int cmdSetLabelOffset(int shift, int top) = 0;
    virtual int cmdSetPrintDirection(int direction) = 0;
    virtual int cmdBindPrinter(unsigned int unused) = 0;
    virtual int cmdSetReferencePoint(int x, int y) = 0;
    virtual int cmdStartingCounter(int flag) = 0;
    virtual int cmdStopCounting() = 0;
    virtual int cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) = 0;
    virtual int cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) = 0;
    virtual int cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) = 0;
    virtual int cmdDownloadImage(int a, int b, int c, int d, int e) = 0;
    virtual int cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                               int threshold) = 0;
    virtual int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) = 0;
    virtual int cmdSetLabelSize(int width, int height) = 0;
    virtual int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height,
                             int width, int reverse) = 0;
    virtual int cmdPrintTextUseTTF(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j) = 0;
    virtual int cmdReserved1(int a, int b, int c, int d, int e, int f) = 0;
    virtual int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height,
                                  int readable, int narrow, int wide) = 0;
    virtual int cmdPrintStoredImage(int x, int y, const char* name) = 0;
    virtual int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) = 0;
    virtual int cmdPrintStoredGraphic(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) = 0;
    virtual int cmdPrintRectangle(int x, int y, int width, int height, int thickness) = 0;
    virtual int cmdPrintEllipse(int x, int y, int width, int height, int thickness) = 0;
    virtual int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) = 0;
    virtual int cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) = 0;
    virtual int cmdEndFormat() = 0;
    virtual int cmdReserved2(int a) = 0;
    virtual int cmdReserved3(int a) = 0;
    virtual int cmdClearPrintBuffer() = 0;
    virtual int cmdStartFormat(int a, int b, int c, int d, int e) = 0;
    virtual int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security,
                                      int rowHeight, int moduleWidth, int rows, int columns) = 0;
    virtual int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                                  int magnification, int model) = 0;
    virtual int cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) = 0;
    virtual int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows,
                                       int columns, int moduleSize) = 0;
    virtual int cmdSelectPrinterCodepage(int code) = 0;
    virtual int cmdSetPrintParaValue(int value) = 0;
    virtual int cmdSetEnglishFontName(const char* font, int size) = 0;
    virtual int cmdRfidLogData() = 0;
    virtual int cmdRfidCalibrateTransponderPosition(const char* a, const char* b, const char* c, const char* d,
                                                    int letter) = 0;
    virtual int cmdRfidWriteFormat(int operation, int start, int count, int format, const char* data,
                                   int reserved) = 0;
    virtual int cmdRfidReadFormat(int operation, int start, int count, int format) = 0;
    virtual int cmdRfidRetriesNum(int retries) = 0;
    virtual int cmdRfidReadAndWritePowerLevel(int readPower, int writePower) = 0;
    virtual int cmdRfidVerifyEncoding(int letter) = 0;
    virtual int cmdRfidLockOrUnlockTagMemory(int a, int b, int c, int d) = 0;
    virtual int cmdRfidLockMemorySectionPermanently(int startBlock, int blockCount) = 0;
    virtual int cmdRfidSetUpParameters(int a, const char* b, int c, int d, int e, int f, int g) = 0;

    Printer* getPrinter() const { return m_printer; }

    // The byte write of the printer's connection, fetched anew on every call (code 13 when it is
    // missing or disconnected). Text for commands, bytes for downloaded files.
    void writeCommandText(const char* data, unsigned int length, unsigned int* written);
    void writeCommandBytes(const unsigned char* data, unsigned int length, unsigned int* written);
    // A gather read of at most room bytes (capped at Connection::kGatherLimit; more is code 10).
    void readReply(unsigned char* buffer, unsigned int room, unsigned int* length);
    // The same, but a longer reply is cut at room (the rest read and dropped); *cut tells.
    void readReplyCut(unsigned char* buffer, unsigned int room, unsigned int* length, bool* cut);
    // The connection's direct read of at most size bytes.
    void readFromPrinter(unsigned char* buffer, unsigned int size, unsigned int* length);

    // Asks the printer: first reads and drops what it sent that nobody is reading for (an answer
    // that came after its query gave up, bytes nobody asked for; the reports the language keeps,
    // see keepUnasked, are set aside instead), so that the answer read next is this question's
    // own; then writes text.
    void askPrinter(const char* text);

    // The length of the answer at the start of a reply once it has come whole, its closing bytes
    // included; 0 while it has not (or when its shape tells no end).
    using AnswerEnd = unsigned int (*)(const unsigned char* reply, unsigned int length);
    // An answer of one line: up to and including its first CR LF.
    static unsigned int lineAnswerEnd(const unsigned char* reply, unsigned int length);
    // A setting value: one line of hexadecimal digits and blanks, which holds no STX. An STX
    // before its CR LF begins what came behind a value sent without one, so that CR LF is not
    // its end: it tells none then, and the reports that end the reply are not its.
    static unsigned int settingAnswerEnd(const unsigned char* reply, unsigned int length);
    // A status byte: the first byte, whatever it is, and the CR LF right after it where one
    // follows.
    static unsigned int statusByteAnswerEnd(const unsigned char* reply, unsigned int length);
    // Move the reports that the printer sent on its own out of a reply, for their reader (see
    // keepUnasked), and never a byte of the answer: while the answer has not begun (*begun
    // tells), the whole reports at the reply's front; once the reply is read, the whole reports
    // that follow the answer's end (answerEnd; where its shape tells none, those that end the
    // reply). The reply's new length. The query services do both on every reply;
    // setAsideAroundAnswer does both on a reply read in one go (a null end: an answer whose
    // shape tells no end).
    unsigned int setAsideBeforeAnswer(unsigned char* reply, unsigned int length, bool* begun);
    unsigned int setAsideAfterAnswer(unsigned char* reply, unsigned int length, unsigned int answerEnd);
    unsigned int setAsideAroundAnswer(unsigned char* reply, unsigned int length, AnswerEnd end);

    // Query services: ask (askPrinter), wait, gather the reply. The buffers returned hold
    // Connection::kReplyBufferSize bytes, zero after the reply, and are freed with free().
    // A reply longer than the buffer is code 10, after its rest was read and dropped; with cut
    // given (listings, which parse what they can hold) it is cut at the buffer's end instead and
    // *cut tells.
    // Sends text, waits 50 ms and reads the hexadecimal number of the reply (its last 6
    // characters when it has 7 or more). Code 17 when the reply holds no hexadecimal number.
    unsigned int queryHexValue(const char* text);
    // The answer of queryText is one line (lineAnswerEnd), or the whole reply when it holds no
    // CR LF, unless end tells another shape; that of queryHexValue a setting value
    // (settingAnswerEnd).
    unsigned char* queryText(const char* text, unsigned int* length, bool* cut = nullptr, AnswerEnd end = &lineAnswerEnd);
    // queryText for an answer whose end the caller knows: after the gather read, reads what
    // arrives until end says it is whole or a short wait of its own has passed (1 s, at most the
    // read time-out), so an answer that comes late or in pieces within it is read whole.
    unsigned char* queryWhole(const char* text, unsigned int* length, AnswerEnd end);
    // Reads until the line count of the first line plus one line feeds arrived (90 s at most).
    unsigned char* queryUntilTimeout(const char* text, unsigned int* length, bool* cut = nullptr);
    // Reads until marker arrived, which ends the answer (with a CR LF right after it); gives up
    // 90 s after the last bytes came.
    unsigned char* queryUntilMarker(const char* text, unsigned int* length, const char* marker, bool* cut = nullptr);

    // 1 to 8 characters, no "\" or "/".
    static bool isValidFileName(const char* name);
    // "E:\LOGO.BMP" -> "E" and "LOGO.BMP"; 0, or 3 for another form.
    static int splitDriveAndName(const char* path, std::string& drive, std::string& name);
    // 1 for the 30 Data Matrix symbol sizes (rows x columns) and for 0 x 0; else 0.
    static int isDataMatrixSize(int rows, int columns);
    // Compressed hexadecimal text of a raster of rows of bytesPerRow bytes (a remainder of
    // total is ignored), appended to out. 0, or 3 for null or zero arguments.
    static int encodeCompressedHex(const unsigned char* raster, unsigned int total, unsigned int bytesPerRow,
                                   std::string& out);
    // One run of digit: repeat letters for run (0 and 1 write the digit alone), then the digit.
    static int appendRepeatCount(char digit, unsigned int run, std::string& out);

    // A view of a BMP file in memory (owns nothing): the file, its information header, its colour
    // table (null for 24 bits) and its first stored pixel row (the bottom of the picture).
    struct BmpImage {
        unsigned char* file;
        unsigned char* info;
        unsigned char* table;
        unsigned char* pixels;
        int width() const;
        int height() const;
        int bits() const;
        unsigned int stride() const;  // ((width x bits + 31) / 32) x 4
        unsigned int fileSize() const;
    };
    // BMP helpers. Results 0, 3 bad argument or unsupported picture, 5 out of memory. Files made
    // here are allocated with malloc and freed by the caller with free.
    // Checks a file of length bytes: "BM", a 40-byte header, 1, 8 or 24 bits without compression,
    // positive sizes and every pixel inside the file.
    static int readBmpHeader(BmpImage* out, const unsigned char* file, unsigned int length);
    // A blank file: 1 bit (black then white in its table; a set bit is white), 8 bits (grey
    // table) or 24 bits.
    static int buildBmpFile(BmpImage* out, int width, int height, int bits);
    static int copyBmp(const BmpImage& source, BmpImage* out);
    // 255 or 0 for 1 bit, the byte for 8 bits, blue x 65536 + green x 256 + red for 24 bits;
    // row 0 is the first stored row.
    static unsigned int getPixel(const BmpImage& image, int x, int row);
    static void setPixel(const BmpImage& image, int x, int row, unsigned int value);
    static int convertToGrey8(const BmpImage& source, BmpImage* out);
    // Otsu's threshold of an 8-bit picture (127 for a picture of one grey level).
    static int otsuThreshold(const BmpImage& image, int* threshold);
    // threshold -1: automatic; a pixel strictly above it is white.
    static int thresholdToMono(const BmpImage& source, BmpImage* out, int threshold);
    static int ditherToMono(const BmpImage& source, unsigned char** file, unsigned int* size);
    // Error diffusion of an 8-bit file into output (*size bytes of room; too little: 3 with the
    // size needed in *size).
    static int convertBmpToMono(const unsigned char* file, unsigned int length, unsigned char* output,
                                unsigned int* size);
    // Mode 1 error diffusion, 2 automatic threshold, 3 the given threshold (0 to 255), any other
    // mode the given threshold (-1 automatic): a new 1-bit file.
    static int convertBmpForPrinter(const unsigned char* bmp, unsigned int length, unsigned char** file,
                                    unsigned int* size, int mode, int threshold);
    static bool isMonoPcx(const unsigned char* bytes, unsigned int length);

protected:
    // The reports that the language's printers send on its own: set aside from every reply the
    // query services read and from what askPrinter drops. Not owned; null (the default): none.
    void keepUnasked(UnaskedReports* reports) { m_unasked = reports; }

private:
    Printer* m_printer;
    UnaskedReports* m_unasked = nullptr;
};
