// The command builder of the GvrE language: short upper-case lines with comma-separated
// parameters, field data between double quotes. Label lines in CommandMethordGvrE.cpp; queries in
// CommandMethordGvrEQueries.cpp; settings in CommandMethordGvrESettings.cpp; control commands in
// CommandMethordGvrEControl.cpp; the PCX download in CommandMethordGvrEDownloads.cpp. Its setting
// reads are those of GvrZ (CommandMethordSharedReads).
#pragma once
#include <string>
#include <vector>

#include "builder/CommandMethordSharedReads.h"

// The class adds no fields of its own: a label call builds its line from its arguments and hands
// it to send at once, so the order of calls is the order of commands. In the label calls, 3
// answers refused arguments such as a null pointer, and 2 a value the language cannot express.
class CommandMethordGvrE : public CommandMethordSharedReads {
public:
    explicit CommandMethordGvrE(Printer* printer);

    // Label format.
    int cmdClearPrintBuffer() override;
    // Only the width is sent; the height has no effect.
    int cmdSetLabelSize(int width, int height) override;
    // Only the first character of font is used, and an empty name answers 3. A rotation that is
    // not a quarter turn prints as 0 degrees.
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override;
    // Types 1 to 9 have a code in the table. The two bar widths are independent numbers here, not
    // a ratio.
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override;
    // The security argument has no effect, while rows and columns are both sent.
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security, int rowHeight,
                              int moduleWidth, int rows, int columns) override;
    // The rotation has no effect. errorCorrection is a character code of which the low 8 bits are
    // used, so pass 'M' and not a level number.
    int cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length, int errorCorrection,
                          int magnification, int model) override;
    // Modes 2, 3, 4 and 6 are accepted.
    int cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) override;
    // Rows or columns of 0 are left out of the command. The rotation has no effect, and moduleSize
    // runs from 1 to 40.
    int cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows, int columns,
                               int moduleSize) override;
    // The raster must hold at least bytesPerRow times rows bytes, since that many are read and
    // sent unchanged. A size of 0 or less answers 3.
    int cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) override;
    int cmdPrintStoredImage(int x, int y, const char* name) override;
    // The ends may be given in either order.
    int cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) override;
    // Drawn as four separate bars, so it takes four commands. The thickness is capped at the
    // smaller side of the box.
    int cmdPrintRectangle(int x, int y, int width, int height, int thickness) override;
    // A small set of negative codes is translated to the printer's own table names, and some of
    // these answer 2. Other codes go out as numbers without a check.
    int cmdSelectPrinterCodepage(int code) override;
    // The keys of the fields are not sent, so the array order must match the order in which the
    // form takes its variables. Null fields are allowed only with count 0.
    int cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) override;
    // The name is required here, whereas GvrC ignores it.
    int cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdPrintLabels(int sets, int copies) override;
    // Answers 0 and sends nothing, as do the other inline overrides in this class that return 0.
    int cmdPrintEllipse(int, int, int, int, int) override { return 0; }
    int cmdPrintStoredGraphic(int, int, int, int, const unsigned char*) override { return 0; }
    int cmdPrintTextUseTTF(int, int, int, int, int, int, int, int, int, int) override { return 0; }
    // GvrE labels have no header line like the "!" line of GvrC, so there is nothing to send.
    int cmdStartFormat(int, int, int, int, int) override { return 0; }
    int cmdReserved1(int, int, int, int, int, int) override { return 0; }
    int cmdReserved2(int) override { return 0; }
    int cmdReserved3(int) override { return 0; }

    // Settings and control.
    int cmdSetPrintSpeed(int speed) override;
    int cmdSetDensity(int density) override;
    int cmdSetPaperMode(int mode) override;
    int cmdSetPrintPara(int mode, int flag) override;
    int cmdSetPrintDirection(int direction) override;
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
    int cmdDownloadPCX(const unsigned char* bytes, unsigned int length, const char* name) override;
    int cmdReservedControl() override { return 0; }
    int cmdBindPrinter(unsigned int) override { return 0; }
    int cmdSetLabelOffset(int, int) override { return 0; }
    // The mode is accepted and dropped, whatever its value; GvrC sends a command for modes 2 and
    // 3.
    int cmdSetSensorMode(int) override { return 0; }
    int cmdSetTearOffset(int) override { return 0; }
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
    int cmdGetFormatFileContent(const char* name, char* destination, unsigned int capacity, unsigned int* length,
                                unsigned int* bytes) override;
    int cmdGetRemainingMemory(unsigned int* first, unsigned int* second) override;
    int cmdGetSDKVersion(char* buffer, unsigned int size) override { return sdkVersionText(buffer, size); }
    // The status record is left as the caller passed it, so its contents must not be read as an
    // answer.
    int cmdGetPrinterStatusEX(tagPrinterStatus*) override { return 0; }
    int cmdGetPrintPcsNum(int) override { return 0; }
    // Neither the two counters nor the text buffer is written, even though the answer is 0.
    int cmdReadCount(int*, int*, char*) override { return 0; }

    // A "UF", "UG" or "UE" listing: the names of its lines (text up to the first comma), no more
    // than the count its first line gives, the lines that arrived, and kMaxNames.
    int cmdParseMemoryReply(const char* query, std::vector<std::string>& names);

    // The rotation digit: 0 degrees "0", 90 "1", 180 "2", 270 "3", anything else "0".
    static char rotationDigit(int degrees);

private:
    // The field data between double quotes and CR LF.
    int sendQuoted(const std::string& head, const char* data, int length);
    int listNames(const char* query, char* destination, unsigned int capacity, unsigned int* count,
                  unsigned int* bytes);
};
