// GvrE label lines: clear, size, text, barcodes, two-dimensional codes, pictures, shapes, code
// pages, stored forms, print.
#include "languages/GvrE/CommandMethordGvrE.h"

#include <algorithm>
#include <cstring>

#include "builder/CommandText.h"
#include "core/SdkLog.h"

using bsdk::commandText;

namespace {
constexpr const char* kCls = "CommandMethordGvrE";
}  // namespace

CommandMethordGvrE::CommandMethordGvrE(Printer* printer) : CommandMethordSharedReads(printer, LANGUAGE_GvrE) {}

char CommandMethordGvrE::rotationDigit(int degrees) {
    switch (degrees) {
    case 90: return '1';
    case 180: return '2';
    case 270: return '3';
    default: return '0';
    }
}

// Callers pass a head that already ends in a comma, so the quoted data follows it directly as the
// last parameter. Head, data and line end go out in one send.
int CommandMethordGvrE::sendQuoted(const std::string& head, const char* data, int length) {
    return send(head + "\"" + fieldData(data, length) + "\"\r\n");
}

int CommandMethordGvrE::cmdClearPrintBuffer() { return send("N\r\n"); }
int CommandMethordGvrE::cmdSetLabelSize(int width, int) { return send(commandText("q%d\r\n", width)); }

int CommandMethordGvrE::cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation,
                                     int height, int width, int reverse) {
    // An empty font name is refused as well as a null one, because its first character is the font
    // code sent below.
    if (!font || !*font || !data) return 3;
    // The command wants width before height, the reverse of the parameter order. Font "3" at 10,20
    // with no turn, width 1 and height 2 gives A10,20,0,3,1,2,N and then the data.
    return sendQuoted(commandText("A%d,%d,%c,%c,%d,%d,%c,", x, y, rotationDigit(rotation), font[0], width, height,
                                  reverse ? 'R' : 'N'),
                      data, length);
}

int CommandMethordGvrE::cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length,
                                          int height, int readable, int narrow, int wide) {
    // Indexed by type; entry 0 is blank so that types 1 to 9 match their positions.
    static const char* const kCodes[] = {"", "1", "3", "9", "E80", "E30", "K", "2", "UA0", "UE0"};
    if (!data) return 3;
    const char* code = type >= 1 && type <= 9 ? kCodes[type] : "";
    // Narrow and wide go out as given, with no ratio code as in GvrC. The readable flag becomes B
    // or N.
    return sendQuoted(commandText("B%d,%d,%c,%s,%d,%d,%d,%c,", x, y, rotationDigit(rotation), code, narrow, wide,
                                  height, readable ? 'B' : 'N'),
                      data, length);
}

int CommandMethordGvrE::cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int,
                                              int rowHeight, int moduleWidth, int rows, int columns) {
    if (!data) return 3;
    // The security level is not used. Rows go to the r parameter and columns to l.
    return sendQuoted(commandText("b%d,%d,P,999,999,f0,x%d,y%d,r%d,l%d,o%c,", x, y, moduleWidth, rowHeight, rows,
                                  columns, rotationDigit(rotation)),
                      data, length);
}

int CommandMethordGvrE::cmdPrintBarcodeQR(int x, int y, int, const char* data, int length, int errorCorrection,
                                          int magnification, int model) {
    if (!data) return 3;
    // The error correction level is a character code, so 72 is sent as eH. The rotation is not
    // used.
    return sendQuoted(commandText("b%d,%d,Q,m%d,s%d,e%c,iA,", x, y, model, magnification,
                                  static_cast<char>(errorCorrection & 0xFF)),
                      data, length);
}

int CommandMethordGvrE::cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) {
    // Modes 2, 3, 4 and 6 pass; 5 needs its own test because it lies inside the range. The mode is
    // checked before the data pointer.
    if (mode == 5 || mode < 2 || mode > 6) bsdk::failCode(kCls, "cmdPrintBarcodeMAXICODE", 2);
    if (!data) return 3;
    return sendQuoted(commandText("b%d,%d,M,m%d,", x, y, mode), data, length);
}

int CommandMethordGvrE::cmdPrintBarcodeDMATRIX(int x, int y, int, const char* data, int length, int rows, int columns,
                                               int moduleSize) {
    // The module size must be 1 to 40, and the pair of rows and columns must pass
    // isDataMatrixSize.
    if (moduleSize < 1 || moduleSize > 40 || !isDataMatrixSize(rows, columns))
        bsdk::failCode(kCls, "cmdPrintBarcodeDMATRIX", 2);
    if (!data) return 3;
    std::string head = commandText("b%d,%d,D", x, y);
    // A zero row or column count is left out of the command instead of being sent as 0. At 10,20
    // with both zero and module size 5 the head is b10,20,D,h5 and a comma.
    if (rows != 0) head += commandText(",r%d", rows);
    if (columns != 0) head += commandText(",c%d", columns);
    head += commandText(",h%d", moduleSize);
    return sendQuoted(head + ",", data, length);
}

int CommandMethordGvrE::cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    if (!raster || bytesPerRow <= 0 || rows <= 0) return 3;
    // The raster follows the last comma as raw bytes, not hex digits as in GvrC. The printer
    // counts them from bytesPerRow and rows, so exactly that product must be sent before the line
    // end.
    send(commandText("GW%d,%d,%d,%d,", x, y, bytesPerRow, rows));
    sendBytes(raster, static_cast<unsigned int>(bytesPerRow) * static_cast<unsigned int>(rows));
    return send("\r\n");
}

int CommandMethordGvrE::cmdPrintStoredImage(int x, int y, const char* name) {
    if (!name) return 3;
    return send(commandText("GG%d,%d,\"%s\"\r\n", x, y, name));
}

int CommandMethordGvrE::cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) {
    // The end with the smaller x goes first, and thickness sits between the two points. A line
    // from 200,10 to 50,80 with thickness 3 becomes LS50,80,3,200,10.
    const bool firstLeft = static_cast<unsigned int>(x1) <= static_cast<unsigned int>(x2);
    return send(firstLeft ? commandText("LS%d,%d,%d,%d,%d\r\n", x1, y1, thickness, x2, y2)
                          : commandText("LS%d,%d,%d,%d,%d\r\n", x2, y2, thickness, x1, y1));
}

// Four bars as thick as the smallest of width, height and thickness; a bar that would cover
// the whole box is laid over the first.
int CommandMethordGvrE::cmdPrintRectangle(int x, int y, int width, int height, int thickness) {
    const int f = std::min(std::min(width, height), thickness);
    // At 10,20 with width 100, height 40 and thickness 3, the top bar is at 10,20, the bottom bar
    // at 10,57, the left bar at 10,20 and the right bar at 107,20.
    send(commandText("LO%d,%d,%d,%d\r\n", x, y, width, f));
    send(f < height ? commandText("LO%d,%d,%d,%d\r\n", x, y + height - f, width, f)
                    : commandText("LO%d,%d,%d,%d\r\n", x, y, width, f));
    send(commandText("LO%d,%d,%d,%d\r\n", x, y, f, height));
    // The bar is never thicker than the box is wide, so x + width - f does not fall left of x.
    return send(f < width ? commandText("LO%d,%d,%d,%d\r\n", x + width - f, y, f, height)
                          : commandText("LO%d,%d,%d,%d\r\n", x, y, f, height));
}

int CommandMethordGvrE::cmdSelectPrinterCodepage(int code) {
    struct Row {
        int value;
        const char* text;  // null: the printer has no such table
    };
    // These negative codes stand for tables the printer selects by a letter or digit of its own,
    // so they cannot be sent as numbers.
    static constexpr Row kRows[] = {{-65292, nullptr},      {-65291, "I8,F,001"}, {-65290, "I8,E,001"},
                                    {-65289, "I8,D,001"},   {-65288, "I8,A,001"}, {-65287, "I8,C,001"},
                                    {-65286, "I8,B,001"},   {-65285, "I8,1,001"}, {-65284, nullptr},
                                    {-65283, nullptr},      {-65282, nullptr},    {-65281, "I8,0,001"}};
    // A listed code ends here in either case. A row without text answers 2 and must not reach the
    // numeric line below.
    for (const Row& r : kRows)
        if (r.value == code) return r.text ? send(std::string(r.text) + "\r\n") : 2;
    // Codes not listed are sent as they are: 8 gives I8,8,001.
    return send(commandText("I8,%d,001\r\n", code));
}

int CommandMethordGvrE::cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) {
    if (!name || (!fields && count)) return 3;
    send(commandText("FR \"%s\"\r\n", name));
    // The question mark line comes after the form is recalled and before the values, which then
    // fill the form's variables in the order sent.
    send("?\r\n");
    for (unsigned int i = 0; i < count; ++i)
        send(std::string(fields[i].value, strnlen(fields[i].value, sizeof fields[i].value)) + "\r\n");
    return 0;
}

int CommandMethordGvrE::cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char* name) {
    if (!bytes || length == 0 || !name) return 3;
    // The name appears only in this line, which must go out ahead of the form bytes.
    send(commandText("FK \"%s\"\r\n", name));
    sendBytes(bytes, length);
    return send("\r\n");
}

// Both counts reach the printer, unlike in GvrC, where they are dropped.
int CommandMethordGvrE::cmdPrintLabels(int sets, int copies) { return send(commandText("P%d,%d\r\n", sets, copies)); }
