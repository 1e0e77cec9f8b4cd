// GvrA label records: size, text, barcodes, shapes, pictures, print, and the print mode that the
// print record follows. Fields are fixed-width decimal, so a value that would not fit its field
// answers 3 and sends nothing.
#include "languages/GvrA/CommandMethordGvrA.h"

#include <cstring>

#include "builder/CommandText.h"
#include "platform/Clock.h"

using bsdk::commandText;

namespace {

// Shared by every GvrA printer of the process (the library runs on one thread at a time).
int g_printMode = 1;
unsigned int g_printParaValue = 0;

// Fits a 4-digit row or column field (negative values do not).
bool fits4(int v) { return static_cast<unsigned int>(v) <= 9999; }
bool inRange(int v, int low, int high) { return v >= low && v <= high; }

// The width character of a bar or module width 1..22: "1".."9", then "B".."N".
char widthChar(int w) { return w <= 9 ? static_cast<char>('0' + w) : static_cast<char>(w + 56); }

}  // namespace

CommandMethordGvrA::CommandMethordGvrA(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrA) {}

int CommandMethordGvrA::rotationDigit(int degrees) {
    switch (degrees) {
    case 90: return 2;
    case 180: return 3;
    case 270: return 4;
    default: return 1;
    }
}

int CommandMethordGvrA::cmdSetLabelSize(int width, int height) {
    platform::Clock::sleepMs(50);
    send("\x01" "D\r\n");
    send("\x02N\r\n");
    return send(commandText("\x02Kw%04d\r\n\x02" "c%04d\r\n\x02L\r\nA2\r\n", width, height));
}

int CommandMethordGvrA::cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation,
                                     int height, int width, int) {
    if (!data || length <= 0 || !font || !fits4(x) || !fits4(y)) return 3;
    if (!inRange(width, 1, 8) || !inRange(height, 1, 8)) return 3;
    const size_t fontLength = std::strlen(font);
    std::string head;
    if (fontLength == 1)
        head = commandText("%d%d%d%d000%04d%04d", rotationDigit(rotation), font[0] - '0', width, height, y, x);
    else if (fontLength == 3)
        head = commandText("%d9%d%d%s%04d%04d", rotationDigit(rotation), width, height, font, y, x);
    else
        return 3;
    return send(head + fieldData(data, length) + "\r\n");
}

int CommandMethordGvrA::cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length,
                                          int height, int, int narrow, int wide) {
    static constexpr char kLetters[] = "EAOGFIDBC";  // types 1..9
    if (!data || length <= 0 || !fits4(x) || !fits4(y) || static_cast<unsigned int>(height) > 999) return 3;
    if (!inRange(narrow, 1, 22) || !inRange(wide, 1, 22)) return 3;
    // A type outside the table has no letter: the record would name no symbology.
    if (!inRange(type, 1, 9)) return 3;
    return send(commandText("%d%c%c%c%03d%04d%04d", rotationDigit(rotation), kLetters[type - 1], widthChar(wide),
                            widthChar(narrow), height, y, x) +
                fieldData(data, length) + "\r\n");
}

int CommandMethordGvrA::cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security,
                                              int rowHeight, int moduleWidth, int rows, int columns) {
    if (!data || length <= 0 || !fits4(x) || !fits4(y)) return 3;
    if (!inRange(moduleWidth, 1, 22) || !inRange(rowHeight, 1, 22) || static_cast<unsigned int>(columns) > 30) return 3;
    if (!inRange(security, 1, 8) || !(rows == 0 || inRange(rows, 3, 90))) return 3;
    return send(commandText("%dz%c%c000%04d%04dF%d%d%d%02d%02d", rotationDigit(rotation), widthChar(moduleWidth),
                            widthChar(rowHeight), y, x, security - 1, 0, 0, rows, columns) +
                fieldData(data, length) + "\r\n");
}

int CommandMethordGvrA::cmdPrintBarcodeQR(int x, int y, int, const char* data, int length, int errorCorrection,
                                          int magnification, int) {
    if (!data || length < 1 || !fits4(x) || !fits4(y) || !inRange(magnification, 1, 10)) return 3;
    return send(commandText("1v00000%04d%04d%02d%d%d%04d%cA,", y, x, magnification, 2, 0, length + 3,
                            static_cast<char>(errorCorrection & 0xFF)) +
                fieldData(data, length) + "\r\n");
}

int CommandMethordGvrA::cmdPrintBarcodeDMATRIX(int x, int y, int, const char* data, int length, int, int,
                                               int moduleSize) {
    if (!data || length < 1 || !fits4(x) || !fits4(y) || !inRange(moduleSize, 1, 10)) return 3;
    return send(commandText("1w00000%04d%04d%02d%d%d%04d", y, x, moduleSize, 1, 0, length) + fieldData(data, length) +
                "\r\n");
}

int CommandMethordGvrA::cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int) {
    // The content is the given bytes, length of them: 1 to 84 characters of text, nothing read
    // past them (a terminator before length ends a text shorter than the caller says).
    if (!data || !fits4(x) || !fits4(y) || length < 1 || length > 84) return 3;
    if (strnlen(data, static_cast<size_t>(length)) < static_cast<size_t>(length)) return 3;
    return send(commandText("1u00000%04d%04d", y, x) + fieldData(data, length) + "\r\n");
}

int CommandMethordGvrA::cmdPrintRectangle(int x, int y, int width, int height, int thickness) {
    if (!fits4(x) || !fits4(y) || !fits4(width) || !fits4(height) || !fits4(thickness)) return 3;
    return send(commandText("1X11000%04d%04db%04d%04d%04d%04d\r\n", y, x, width, height, thickness, thickness));
}

int CommandMethordGvrA::cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) {
    const bool firstLeft = static_cast<unsigned int>(x1) <= static_cast<unsigned int>(x2);
    const int xl = firstLeft ? x1 : x2, yl = firstLeft ? y1 : y2;
    const int xr = firstLeft ? x2 : x1, yr = firstLeft ? y2 : y1;
    return send(commandText("1X11%03d%04d%04dP0010001%04d%04d%04d%04d\r\n", thickness, yl, xl, yr, xr, yl, xl));
}

int CommandMethordGvrA::cmdPrintStoredImage(int x, int y, const char* name) {
    if (!name || !*name || !fits4(x) || !fits4(y)) return 3;
    return send(commandText("1Y%d%d000%04d%04d%s\r\n", 1, 1, y, x, name));
}

int CommandMethordGvrA::cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    if (!raster || bytesPerRow <= 0 || rows <= 0 || !fits4(x) || !fits4(y)) return 3;
    // Width and height travel as two bytes each: a larger picture would wrap.
    const long long dots = static_cast<long long>(bytesPerRow) * 8;
    if (dots > 0xFFFF || rows > 0xFFFF) return 3;
    std::string header = commandText("1Y11001%04d%04d\r", y, x);
    header += static_cast<char>(dots & 0xFF);
    header += static_cast<char>(dots >> 8);
    header += static_cast<char>(rows & 0xFF);
    header += static_cast<char>(rows >> 8);
    send(header);
    sendBytes(raster, static_cast<unsigned int>(bytesPerRow) * static_cast<unsigned int>(rows));
    return send("\r\n");
}

int CommandMethordGvrA::cmdPrintLabels(int sets, int) {
    send(commandText("Q%04d\r\nE\r\n", sets));
    if (g_printMode == 1) send(commandText("\x02JP%03u\r\n", g_printParaValue));
    return send("\x02H\r\n");
}

int CommandMethordGvrA::cmdSetEnglishFontName(const char* font, int size) {
    if (!font || !inRange(size, -999, 999)) return 3;
    const size_t n = std::strlen(font);
    if (n == 1)
        send(commandText("#A000%01d\r\n", font[0] - '0'));
    else if (n == 3)
        send(commandText("#A9%s\r\n", font));
    else
        return 3;
    return send(size >= 0 ? commandText("#B+%03d\r\n", size) : commandText("#B-%03d\r\n", -size));
}

// Print mode and parameter value are kept for the print record ("JP" only in mode 1).
int CommandMethordGvrA::cmdSetPrintPara(int mode, int method) {
    g_printMode = mode;
    unsigned int c = (mode == 1 || mode == 3) ? 0x30 : mode == 2 ? 0x10 : 0x00;
    if (method == 2) c += 0x80;
    return send(commandText("%cj2%02x%02x%c%c", 0x02, 0xB0, c, '\r', '\n'));
}

int CommandMethordGvrA::cmdSetPrintParaValue(int value) {
    if (static_cast<unsigned int>(value) > 240) return 3;
    g_printParaValue = static_cast<unsigned int>(value);
    return 0;
}
