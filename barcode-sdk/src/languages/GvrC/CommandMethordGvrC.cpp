// GvrC label lines: header, size, text, barcodes, shapes, pictures, stored formats, print.
#include "languages/GvrC/CommandMethordGvrC.h"

#include <cstring>
#include <new>

#include "builder/CommandText.h"

using bsdk::commandText;

namespace {

// The match is case-sensitive: "LOGO.PCX" contains ".PCX", "logo.pcx" does not.
bool contains(const char* text, const char* what) { return std::strstr(text, what) != nullptr; }

}  // namespace

CommandMethordGvrC::CommandMethordGvrC(Printer* printer) : CommandMethordSharedReads(printer, LANGUAGE_GvrC) {}

// The ratio is worked in tenths with integer division, so the remainder is dropped: narrow 3 and
// wide 7 give 70 / 3 = 23. The caller must keep narrow away from 0.
int CommandMethordGvrC::ratioCode(unsigned int narrow, unsigned int wide) {
    const unsigned int c = wide * 10 / narrow;
    // Half steps get the small codes: 15 gives 0, 20 gives 1, 25 gives 2, 30 gives 3 and 35 gives
    // 4.
    if (c == 15 || c == 20 || c == 25 || c == 30 || c == 35) return static_cast<int>(c / 5 - 3);
    // The tenths between 2.0 and 3.0 that are not half steps are their own code, so 23 stays 23.
    if ((c >= 21 && c <= 24) || (c >= 26 && c <= 29)) return static_cast<int>(c);
    // Ratios outside the table, such as 10 or 40, share code 0 with 1.5.
    return 0;
}

// The five numbers go into the header unchecked and in the order given. The header opens the
// label, so this call comes before the other label lines.
int CommandMethordGvrC::cmdStartFormat(int a, int b, int c, int d, int e) {
    return send(commandText("! %d %d %d %d %d\r\n", a, b, c, d, e));
}

int CommandMethordGvrC::cmdSetLabelSize(int width, int height) {
    send(commandText("IN-DOTS\r\nPW %d\r\n", width));
    return send(commandText("PH %d\r\n", height));
}

int CommandMethordGvrC::cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation,
                                     int height, int width, int) {
    if (!font || !data) return 3;
    // Only 0, 90, 180 and 270 pass, which keeps rotation / 90 within the four entries of both
    // tables below.
    if (rotation % 90 != 0 || rotation < 0 || rotation > 270) return 3;
    // The scaled forms for 180 and 270 put a ROTATE line in front of SCALE-TEXT, while the fixed
    // forms carry the turn in the command word.
    static const char* const kScaled[] = {"SCALE-TEXT %s %d %d %d %d ", "VSCALE-TEXT %s %d %d %d %d ",
                                          "ROTATE 180\r\nSCALE-TEXT %s %d %d %d %d ",
                                          "ROTATE 270\r\nSCALE-TEXT %s %d %d %d %d "};
    static const char* const kFixed[] = {"TEXT %s %d %d %d ", "TEXT90 %s %d %d %d ", "TEXT180 %s %d %d %d ",
                                         "TEXT270 %s %d %d %d "};
    // The font name decides the form. A scalable font takes width and then height; a fixed font
    // takes only height, and width has no effect.
    const bool scalable = contains(font, ".TTF") || contains(font, ".CSF");
    const std::string head = scalable ? commandText(kScaled[rotation / 90], font, width, height, x, y)
                                      : commandText(kFixed[rotation / 90], font, height, x, y);
    // The data is joined on after the head is formatted, so a percent sign in it is not read as a
    // format directive.
    return send(head + fieldData(data, length) + "\r\n");
}

int CommandMethordGvrC::cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length,
                                          int height, int readable, int narrow, int wide) {
    // Indexed by type, with a blank entry 0 so that type 1 is "128" and type 9 is "UPCE".
    static const char* const kNames[] = {"", "128", "39", "93", "EAN8", "EAN13", "CODABAR", "I2OF5C", "UPCA", "UPCE"};
    if (!data) return 3;
    // The ratio divides by the narrow width.
    if (narrow == 0) return 3;
    // One of the two BT lines goes out ahead of each barcode, so the readable text setting of an
    // earlier barcode does not carry over.
    send(readable ? "BT 7 0 5\r\n" : "BT OFF\r\n");
    const char* name = type >= 1 && type <= 9 ? kNames[type] : "";
    // Narrow 2 and wide 5 give ratio code 2, so the line starts "BARCODE 128 2 2" for type 1.
    const int ratio = ratioCode(static_cast<unsigned int>(narrow), static_cast<unsigned int>(wide));
    std::string head;
    if (rotation == 0)
        head = commandText("BARCODE %s %d %d %d %d %d ", name, narrow, ratio, height, x, y);
    else if (rotation == 90)
        head = commandText("VBARCODE %s %d %d %d %d %d ", name, narrow, ratio, height, x, y);
    else
        return 2;
    return send(head + fieldData(data, length) + "\r\n");
}

int CommandMethordGvrC::cmdPrintBarcodePDF417(int x, int y, int rotation, const char* data, int length, int security,
                                              int rowHeight, int moduleWidth, int, int columns) {
    if (!data) return 3;
    if (rotation != 0 && rotation != 90) return 3;
    // The first line carries only position and sizes; the data follows on lines of its own. Module
    // width goes to XD and row height to YD.
    send(commandText(rotation == 0 ? "B PDF-417 %d %d XD %d YD %d C %d S %d\r\n"
                                   : "VB PDF-417 %d %d XD %d YD %d C %d S %d\r\n",
                     x, y, moduleWidth, rowHeight, columns, security));
    // ENDPDF must stand on its own line, because it marks where the data stops.
    return send(fieldData(data, length) + "\r\nENDPDF\r\n");
}

int CommandMethordGvrC::cmdPrintBarcodeQR(int x, int y, int rotation, const char* data, int length,
                                          int errorCorrection, int magnification, int model) {
    if (!data) return 3;
    if (rotation != 0 && rotation != 90) return 3;
    // The error correction level arrives as a character code: 77 is sent as "MA,". The data must
    // follow directly, since the comma ends the prefix of the same line.
    send(commandText(rotation == 0 ? "B QR %d %d M %d U %d\r\n%cA," : "VB QR %d %d M %d U %d\r\n%cA,", x, y, model,
                     magnification, static_cast<char>(errorCorrection & 0xFF)));
    return send(fieldData(data, length) + "\r\nENDQR\r\n");
}

int CommandMethordGvrC::cmdPrintImage(int x, int y, int bytesPerRow, int rows, const unsigned char* raster) {
    if (!raster || bytesPerRow <= 0 || rows <= 0) return 3;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Widened before multiplying, so the product is not computed in int.
    const size_t total = static_cast<size_t>(bytesPerRow) * static_cast<size_t>(rows);
    std::string hex;
    try {
        // Each raster byte becomes two hex digits. The text is built before the first send, so
        // running out of memory answers 5 with nothing sent.
        hex.resize(total * 2);
    } catch (const std::bad_alloc&) {
        return 5;
    }
    for (size_t i = 0; i < total; ++i) {
        // The high half goes first: 0xA7 becomes "A7".
        hex[2 * i] = kHex[raster[i] >> 4];
        hex[2 * i + 1] = kHex[raster[i] & 0x0F];
    }
    // The header, the hex digits and the line end are three sends of one command line; nothing
    // else may go out between them.
    send(commandText("EG %d %d %d %d ", bytesPerRow, rows, x, y));
    send(hex);
    return send("\r\n");
}

int CommandMethordGvrC::cmdPrintStoredImage(int x, int y, const char* name) {
    if (!name) return 3;
    // Names without ".PCX" answer 2, and nothing is sent.
    if (!contains(name, ".PCX")) return 2;
    return send(commandText("PCX %d %d !<%s\r\n", x, y, name));
}

int CommandMethordGvrC::cmdPrintRectangle(int x, int y, int width, int height, int thickness) {
    // BOX takes two opposite corners, not a size: x 10 and width 100 give a right edge of 110.
    return send(commandText("BOX %d %d %d %d %d\r\n", x, y, x + width, y + height, thickness));
}

int CommandMethordGvrC::cmdPrintLine(int x1, int y1, int x2, int y2, int thickness) {
    return send(commandText("LINE %d %d %d %d %d\r\n", x1, y1, x2, y2, thickness));
}

int CommandMethordGvrC::cmdPrintStoredFormat(const char* name, const tagKeyValue* fields, unsigned int count) {
    // Null fields are accepted when count is 0, for a format without variables.
    if (!name || (!fields && count)) return 3;
    send(commandText("! UF %s\r\n", name));
    // Only the values are sent, one per line in array order. strnlen stops at the end of the
    // array, so a value that fills it without a terminator is not read past.
    for (unsigned int i = 0; i < count; ++i)
        send(std::string(fields[i].value, strnlen(fields[i].value, sizeof fields[i].value)) + "\r\n");
    return 0;
}

int CommandMethordGvrC::cmdDownloadFormat(const unsigned char* bytes, unsigned int length, const char*) {
    if (!bytes || length == 0) return 3;
    // The string is built with an explicit length, so zero bytes inside the format are kept.
    return send(std::string(reinterpret_cast<const char*>(bytes), length));
}

// Neither count reaches the printer: the line is the same for all arguments.
int CommandMethordGvrC::cmdPrintLabels(int, int) { return send("PRINT\r\n"); }
