// GvrZ label commands: the label frame, text and barcode fields, boxes, lines, images and the
// temporary graphics they leave on drive R:, code pages, stored formats.
#include "languages/GvrZ/CommandMethordGvrZ.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "builder/CommandText.h"
#include "core/SdkLog.h"
#include "platform/Clock.h"

using bsdk::commandText;

namespace {

// The temporary graphics of the label being built: process-wide, as every GvrZ printer of the
// process shares drive R: numbering (the library is used from one thread at a time).
int g_graphicCounter = 0;
// Set by graphicSent and cleared only by cmdSetLabelSize. It stays set after cmdPrintLabels, so
// the next label's start sends the delete once more before numbering restarts at 0.
bool g_graphicsStored = false;

// The wildcard covers every number the counter can give, such as PRNBUF0.GRF and PRNBUF12.GRF.
// This is a complete format with its own ^XA and ^XZ, so it has to be sent outside an open label.
constexpr const char* kDeleteGraphics = "^XA^IDR:PRNBUF*.GRF^XZ\r\n";

}  // namespace

CommandMethordGvrZ::CommandMethordGvrZ(Printer* printer) : CommandMethordSharedReads(printer, LANGUAGE_GvrZ) {
    // The base class gets the address of the member, so the store must live as long as the
    // builder. Reports kept there are what cmdReadCount takes first.
    keepUnasked(&m_countReports);
}

char CommandMethordGvrZ::rotationLetter(int degrees) {
    switch (degrees) {
    case 90: return 'R';
    case 180: return 'I';
    case 270: return 'B';
    default: return 'N';
    }
}

int CommandMethordGvrZ::cmdSetLabelSize(int width, int height) {
    // The delete goes out before the new ^XA, as it is a format of its own. Resetting the counter
    // afterwards lets the new label reuse the names from PRNBUF0.GRF on.
    if (g_graphicsStored) send(kDeleteGraphics);
    send(commandText("^XA^PW%d^LL%d", width, height));
    g_graphicsStored = false;
    g_graphicCounter = 0;
    return 0;
}

int CommandMethordGvrZ::cmdEndFormat() { return send("^XZ"); }

int CommandMethordGvrZ::cmdPrintLabels(int sets, int copies) {
    // Closes the label that cmdSetLabelSize opened. The empty second parameter leaves the pause
    // count at its default: 5 sets and 2 copies give ^PQ5,,2^XZ. The graphics are deleted only
    // after this, since the label still refers to them.
    send(commandText("^PQ%d,,%d^XZ\r\n", sets, copies));
    if (g_graphicsStored) send(kDeleteGraphics);
    return 0;
}

int CommandMethordGvrZ::cmdSelectPrinterCodepage(int code) {
    struct Row {
        int value;
        int ci;
    };
    static constexpr Row kRows[] = {{-65291, 36}, {-65290, 35}, {-65289, 34}, {-65288, 27}, {-65287, 33}, {-65286, 31},
                                    {-65285, 13}, {-65284, 30}, {-65283, 29}, {-65282, 28}, {-65281, 0}};
    // This one value has no ^CI number and is refused before anything is sent.
    if (code == -65292) return 2;
    for (const Row& r : kRows)
        if (r.value == code) return send(commandText("^CI%d", r.ci));
    // Codes outside the table are taken as ^CI numbers themselves, so 28 and -65282 both send
    // ^CI28.
    return send(commandText("^CI%d", code));
}

int CommandMethordGvrZ::cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) {
    // A null array is accepted when count is 0, for a stored format without variable fields.
    if (!name || (!fields && count)) return 3;
    // Opens a format but sends no ^XZ, so the caller has to close it, for example with
    // cmdPrintLabels.
    send(commandText("^XA^XF%s^FS", name));
    for (unsigned int i = 0; i < count; ++i) {
        // Field numbers come from the position in the array, starting at 0: fields[0] fills ^FN0.
        // The order of the array must therefore match the numbering in the stored format.
        send(commandText("^FN%u^FD", i));
        // The length is bounded by the array, so a value that fills it without a terminating zero
        // is not read past its end.
        send(std::string(fields[i].value, strnlen(fields[i].value, sizeof fields[i].value)));
        send("^FS");
    }
    return 0;
}

int CommandMethordGvrZ::cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char*) {
    if (!bytes || length == 0) return 3;
    unsigned int written = 0;
    writeCommandText(reinterpret_cast<const char*>(bytes), length, &written);
    return 0;
}

int CommandMethordGvrZ::cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation,
                                     int height, int width, int) {
    if (!font || !data) return 3;
    // ^FH_ makes the underscore introduce hex codes in the field data, which is why the text goes
    // through fieldData rather than straight to send. The other ^FH_ fields here do the same.
    send(commandText("^A@%c,%d,%d,%s^FO%d,%d^FH_^FD", rotationLetter(rotation), height, width, font, x, y));
    send(fieldData(data, length));
    return send("^FS");
}

int CommandMethordGvrZ::cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length,
                                          int height, int readable, int narrow, int wide) {
    // The type is the index, so slot 0 is a filler. All nine headers take the same seven arguments
    // in the same order (x, y, narrow, ratio, rotation, height, readable); a new one must too,
    // because a single commandText call serves them all.
    static const char* const kHeaders[] = {
        nullptr,
        "^FO%d,%d^BY%d,%f^BC%c,%d,%c,N,N,N^FH_^FD",   // 1 Code 128
        "^FO%d,%d^BY%d,%f^B3%c,N,%d,%c,N^FH_^FD",     // 2 Code 39
        "^FO%d,%d^BY%d,%f^BA%c,%d,%c,N,N^FH_^FD",     // 3 Code 93
        "^FO%d,%d^BY%d,%f^B8%c,%d,%c,N^FH_^FD",       // 4 EAN-8
        "^FO%d,%d^BY%d,%f^BE%c,%d,%c,N^FH_^FD",       // 5 EAN-13
        "^FO%d,%d^BY%d,%f^BK%c,N,%d,%c,N,A,A^FH_^FD", // 6 Codabar
        "^FO%d,%d^BY%d,%f^B2%c,%d,%c,N,N^FH_^FD",     // 7 Interleaved 2 of 5
        "^FO%d,%d^BY%d,%f^BU%c,%d,%c,N,Y^FH_^FD",     // 8 UPC-A
        "^FO%d,%d^BY%d,%f^B9%c,%d,%c,N,Y^FH_^FD",     // 9 UPC-E
    };
    if (!data) return 3;
    // A narrow bar of no width has no ratio (it would print "inf").
    if (narrow == 0) return 3;
    if (type >= 1 && type <= 9) {
        // ^BY takes the wide bar as a ratio to the narrow one: wide 5 and narrow 2 give 2.5.
        const float ratio = static_cast<float>(static_cast<unsigned int>(wide)) /
                            static_cast<float>(static_cast<unsigned int>(narrow));
        send(commandText(kHeaders[type], x, y, narrow, static_cast<double>(ratio), rotationLetter(rotation), height,
                         readable ? 'Y' : 'N'));
    }
    send(fieldData(data, length));
    return send("^FS");
}

int CommandMethordGvrZ::cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security,
                                              int rowHeight, int moduleWidth, int rows, int columns) {
    if (!data) return 3;
    // ^B7 wants columns before rows, the reverse of the parameter list.
    send(commandText("^FO%d,%d^BY%d^B7%c,%d,%d,%d,%d,N^FH_^FD", x, y, moduleWidth, rotationLetter(rotation), rowHeight,
                     security, columns, rows));
    send(fieldData(data, length));
    return send("^FS");
}

int CommandMethordGvrZ::cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length,
                                          int errorCorrection, int magnification, int model) {
    if (!data) return 3;
    // The error correction level arrives as a character code, so 72 is sent as the letter H.
    send(commandText("^FO%d,%d^BQ%c,%d,%d,%c^FH_^FD", x, y, rotationLetter(rotation), model, magnification,
                     static_cast<char>(errorCorrection & 0xFF)));
    send(fieldData(data, length));
    return send("^FS");
}

int CommandMethordGvrZ::cmdPrintBarcodeMAXICODE(int x, int y, const char* data, int length, int mode) {
    // The mode is checked before the data, so a bad mode with null data is reported as code 2, not
    // 3.
    if (mode < 2 || mode > 6) bsdk::failCode("CommandMethordGvrZ", "cmdPrintBarcodeMAXICODE", 2);
    if (!data) return 3;
    send(commandText("^FO%d,%d^BD%d,1,1^FH_^FD", x, y, mode));
    send(fieldData(data, length));
    return send("^FS");
}

int CommandMethordGvrZ::cmdPrintBarcodeDMATRIX(int x, int y, int rotation, const char* data, int length, int rows,
                                               int columns, int moduleSize) {
    if (moduleSize == 0 || !isDataMatrixSize(rows, columns))
        bsdk::failCode("CommandMethordGvrZ", "cmdPrintBarcodeDMATRIX", 2);
    if (!data) return 3;
    // Columns go before rows here as well. The last parameter is the aspect ratio: 1 for a square
    // symbol such as 10 by 10, 2 for a rectangular one such as 8 by 18.
    send(commandText("^FO%d,%d^BX%c,%d,,%d,%d,,,%d^FH_^FD", x, y, rotationLetter(rotation), moduleSize, columns, rows,
                     rows == columns ? 1 : 2));
    send(fieldData(data, length));
    return send("^FS\r\n");
}

int CommandMethordGvrZ::cmdPrintRectangle(int x, int y, int width, int height, int thickness) {
    return send(commandText("^FO%d,%d^GB%d,%d,%d^FS", x, y, width, height, thickness));
}

int CommandMethordGvrZ::cmdPrintEllipse(int x, int y, int width, int height, int thickness) {
    return send(commandText("^FO%d,%d^GE%d,%d,%d,B^FS", x, y, width, height, thickness));
}

int CommandMethordGvrZ::cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) {
    // Puts the left end first, moving x and y together, so that comparing y1 with y2 below tells
    // which way the line leans.
    if (static_cast<unsigned int>(x1) > static_cast<unsigned int>(x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Differences in 64 bits: any two coordinates are a valid line.
    const auto dx = static_cast<long long>(std::llabs(static_cast<long long>(x1) - x2));
    const auto dy = static_cast<long long>(std::llabs(static_cast<long long>(y1) - y2));
    // ^FO places the upper left corner of the box around the line, which need not be one of its
    // ends.
    const int ox = std::min(x1, x2), oy = std::min(y1, y2);
    // Upright and level lines are drawn as filled boxes, with the thickness as the short side. A
    // single point, with both differences 0, takes this branch.
    if (dx == 0) return send(commandText("^FO%d,%d^GB%d,%lld,%d,B,0^FS", ox, oy, thickness, dy, thickness));
    if (dy == 0) return send(commandText("^FO%d,%d^GB%lld,%d,%d,B,0^FS", ox, oy, dx, thickness, thickness));
    // From (10,50) to (60,20) the box starts at 10,20 and measures 50 by 30; y2 is above y1, so
    // the line leans right and gets R.
    return send(commandText("^FO%d,%d^GD%lld,%lld,%d,B,%c^FS", ox, oy, dx, dy, thickness, y2 < y1 ? 'R' : 'L'));
}

int CommandMethordGvrZ::cmdPrintStoredImage(int x, int y, const char* name) {
    if (!name) return 3;
    return send(commandText("^FO%d,%d^IM%s^FS", x, y, name));
}

namespace {
// A raster the printer can take: rows of bytesPerRow bytes, both above 0.
bool usableRaster(int bytesPerRow, int rows, const unsigned char* raster) {
    // The product is taken in 64 bits, as 65536 by 65536 would overflow an int. The cap of
    // 1073741824 bytes keeps the 32-bit totals computed by the callers from wrapping.
    return raster && bytesPerRow > 0 && rows > 0 && int64_t(bytesPerRow) * rows <= (int64_t(1) << 30);
}

// Call this only after the ^XG that recalls the graphic, because both the download and the recall
// use the current counter. Raising it earlier would make the recall name a graphic not yet stored.
void graphicSent() {
    ++g_graphicCounter;
    g_graphicsStored = true;
    platform::Clock::sleepMs(10);
}
}  // namespace

int CommandMethordGvrZ::cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    // An empty picture (a TrueType text turned by 45 degrees) prints nothing.
    if (!usableRaster(bytesPerRow, rows, raster)) return 3;
    const unsigned int total = static_cast<unsigned int>(bytesPerRow) * static_cast<unsigned int>(rows);
    std::string encoded;  // grows as busy rows need it
    encodeCompressedHex(raster, total, static_cast<unsigned int>(bytesPerRow), encoded);
    // The header gives the total size and the row size in bytes of the raster, not of the encoded
    // text: 20 rows of 10 bytes give 200,10.
    send(commandText("~DGR:PRNBUF%d.GRF,%u,%d,", g_graphicCounter, total, bytesPerRow));
    send(encoded);
    send(commandText("^XA^FO%d,%d^XGR:PRNBUF%d.GRF,1,1^FS", x, y, g_graphicCounter));
    graphicSent();
    return 0;
}

int CommandMethordGvrZ::cmdPrintStoredGraphic(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    if (!usableRaster(bytesPerRow, rows, raster)) return 3;
    const unsigned int total = static_cast<unsigned int>(bytesPerRow) * static_cast<unsigned int>(rows);
    send(commandText("^XA^FO%d,%d", x, y));
    send(commandText("~DGR:PRNBUF%d.GRF,%u,%d,", g_graphicCounter, total, bytesPerRow));
    unsigned int written = 0;
    // Unlike cmdPrintImage, this sends the raster bytes unencoded. They may contain zeros, so the
    // length is passed explicitly.
    writeCommandText(reinterpret_cast<const char*>(raster), total, &written);
    send(commandText("^XGR:PRNBUF%d.GRF,1,1^FS", g_graphicCounter));
    graphicSent();
    return 0;
}
