// GvrT label lines: size, clear, text, barcodes, two-dimensional codes, pictures, shapes, code
// pages, print.
#include "languages/GvrT/CommandMethordGvrT.h"

#include <cstring>

#include "builder/CommandText.h"
#include "core/SdkLog.h"

using bsdk::commandText;

namespace {
constexpr const char* kCls = "CommandMethordGvrT";
}  // namespace

CommandMethordGvrT::CommandMethordGvrT(Printer* printer) : CommandMethordSharedReads(printer, LANGUAGE_GvrT) {}

// Writes one command line in five sends: head, opening quote, field data, closing quote, CR LF. No
// other send may come between them, or its bytes would land inside the line. Only the result of
// the last send is returned.
int CommandMethordGvrT::sendQuoted(const std::string& head, const char* data, int length) {
    send(head);
    send("\"");
    send(fieldData(data, length));
    send("\"");
    return send("\r\n");
}

int CommandMethordGvrT::cmdSetLabelSize(int width, int height) {
    return send(commandText("SIZE %d dot,%d dot\r\n", width, height));
}

int CommandMethordGvrT::cmdClearPrintBuffer() { return send("CLS\r\n"); }

int CommandMethordGvrT::cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation,
                                     int height, int width, int) {
    if (!font || !data) return 3;
    // The command takes width before height, the reverse of this method's parameter order. The
    // unnamed last parameter has no effect on the line sent.
    return sendQuoted(commandText("TEXT %d,%d,\"%s\",%d,%d,%d,0,", x, y, font, rotation, width, height), data, length);
}

int CommandMethordGvrT::cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length,
                                          int height, int readable, int narrow, int wide) {
    // Indexed by type, so 4 gives "EAN8" and 9 gives "UPCE". Entry 0 only keeps the numbering from
    // 1; a type outside 1 to 9 sends an empty name as well.
    static const char* const kNames[] = {"", "128", "39", "93", "EAN8", "EAN13", "CODA", "25C", "UPCA", "UPCE"};
    if (!data) return 3;
    const char* name = type >= 1 && type <= 9 ? kNames[type] : "";
    return sendQuoted(commandText("BARCODE %d,%d,\"%s\",%d,%d,%d,%d,%d,", x, y, name, height, readable, rotation,
                                  narrow, wide),
                      data, length);
}

int CommandMethordGvrT::cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security,
                                              int rowHeight, int moduleWidth, int rows, int columns) {
    if (!data) return 3;
    // The two 9999 fields are fixed, not taken from the caller. The option letters do not follow
    // the parameter order: W carries moduleWidth and comes before H, which carries rowHeight.
    return sendQuoted(commandText("PDF417 %d,%d,%d,%d,%d,E%d,W%d,H%d,R%d,C%d,", x, y, 9999, 9999, rotation, security,
                                  moduleWidth, rowHeight, rows, columns),
                      data, length);
}

int CommandMethordGvrT::cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length,
                                          int errorCorrection, int magnification, int model) {
    if (!data) return 3;
    // errorCorrection is a character code, not a level number: 76 is sent as the letter L. The
    // mask keeps its low byte, and the 'A' field is constant.
    return sendQuoted(commandText("QRCODE %d,%d,%c,%d,%c,%d,M%d,", x, y, static_cast<char>(errorCorrection & 0xFF),
                                  magnification, 'A', rotation, model),
                      data, length);
}

int CommandMethordGvrT::cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows,
                                               int columns, int moduleSize) {
    if (moduleSize < 1 || moduleSize > 40 || !isDataMatrixSize(rows, columns))
        bsdk::failCode(kCls, "cmdPrintBarcodeDMATRIX", 2);
    if (!data) return 3;
    return sendQuoted(commandText("DMATRIX %d,%d,%d,%d,X%d,R%d,%d,%d", x, y, 0, 0, moduleSize, rotation, rows, columns),
                      data, length);
}

// The header announces the size and the raw bytes follow at once, so raster must hold bytesPerRow
// * rows bytes. With 10 bytes per row and 50 rows, 500 bytes are read from it.
int CommandMethordGvrT::cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    if (!raster || bytesPerRow <= 0 || rows <= 0) return 3;
    send(commandText("BITMAP %d,%d,%d,%d,%d,", x, y, bytesPerRow, rows, 1));
    return sendBytes(raster, static_cast<unsigned int>(bytesPerRow) * static_cast<unsigned int>(rows));
}

int CommandMethordGvrT::cmdPrintStoredImage(int x, int y, const char* name) {
    if (!name) return 3;
    // The match is case-sensitive and may fall anywhere in the name, with ".PCX" tried first.
    // "logo.bmp" matches neither and returns 2 without sending.
    if (std::strstr(name, ".PCX")) return send(commandText("PUTPCX %d,%d,\"%s\"\r\n", x, y, name));
    if (std::strstr(name, ".BMP")) return send(commandText("PUTBMP %d,%d,\"%s\"\r\n", x, y, name));
    return 2;
}

int CommandMethordGvrT::cmdPrintRectangle(int x, int y, int width, int height, int thickness) {
    // BOX takes the opposite corner rather than a size: x = 10 with width = 100 sends 110 as the
    // end column.
    return send(commandText("BOX %d,%d,%d,%d,%d\r\n", x, y, x + width, y + height, thickness));
}

int CommandMethordGvrT::cmdPrintEllipse(int x, int y, int width, int height, int thickness) {
    return send(commandText("ELLIPSE %d,%d,%d,%d,%d\r\n", x, y, width, height, thickness));
}

int CommandMethordGvrT::cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) {
    return send(commandText("DIAGONAL %d,%d,%d,%d,%d\r\n", x1, y1, x2, y2, thickness));
}

// Draws the three sides as separate DIAGONAL lines, 1 to 2, 1 to 3 and 2 to 3, in a single send.
int CommandMethordGvrT::cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness) {
    return send(commandText("DIAGONAL %d,%d,%d,%d,%d\r\nDIAGONAL %d,%d,%d,%d,%d\r\nDIAGONAL %d,%d,%d,%d,%d\r\n", x1, y1,
                            x2, y2, thickness, x1, y1, x3, y3, thickness, x2, y2, x3, y3, thickness));
}

int CommandMethordGvrT::cmdSelectPrinterCodepage(int code) {
    struct Row {
        int value;
        const char* page;
    };
    // Two codes, -65285 and -65281, select the same page 850. A code without a row sends nothing
    // and returns 2.
    static constexpr Row kRows[] = {{-65291, "1255"}, {-65290, "1254"}, {-65289, "1253"}, {-65288, "1252"},
                                    {-65287, "1251"}, {-65286, "1250"}, {-65285, "850"},  {-65281, "850"},
                                    {-65282, "UTF-8"}};
    for (const Row& r : kRows)
        if (r.value == code) return send(commandText("CODEPAGE %s\r\n", r.page));
    return 2;
}

int CommandMethordGvrT::cmdPrintLabels(int sets, int copies) {
    if (sets == 0) return 3;
    // A copies value of 0 leaves the second parameter out: sets = 2 sends "PRINT 2", while copies
    // = 3 makes it "PRINT 2,3".
    return send(copies == 0 ? commandText("PRINT %d\r\n", sets) : commandText("PRINT %d,%d\r\n", sets, copies));
}
