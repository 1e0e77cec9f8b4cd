// GvrZ settings: defaults, stored files, clock, speed, darkness, media, tear-off, print mode,
// offsets, direction and the label counter. A value outside a command's table sends nothing and
// answers 3.
#include <string>

#include "builder/CommandText.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"

using bsdk::commandText;

namespace {

// The letter of a value in a small table (1-based), or 0 when outside it.
char letterOf(int value, const char* letters) {
    // With "WNM" n is 3: value 2 gives N, while 0 and 4 give the 0 that callers turn into answer
    // 3.
    const int n = static_cast<int>(std::char_traits<char>::length(letters));
    return value >= 1 && value <= n ? letters[value - 1] : 0;
}

}  // namespace

int CommandMethordGvrZ::cmdRestoreDefaults() { return send("^XA^JUF^XZ\r\n"); }

int CommandMethordGvrZ::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    return send(commandText("^XA^ID%s^XZ\r\n", name));
}

int CommandMethordGvrZ::cmdFormatFlash() { return send("^XA^JBE^XZ\r\n"); }

// Month and day come before the year, and the numbers go in unpadded: 3, 7, 2024, 14, 5, 0 give
// "^ST3,7,2024,14,5,0".
int CommandMethordGvrZ::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    return send(commandText("^XA^ST%d,%d,%d,%d,%d,%d^XZ\r\n", month, day, year, hour, minute, second));
}

int CommandMethordGvrZ::cmdSetPrintSpeed(int speed) { return send(commandText("^XA^PR%d^XZ\r\n", speed)); }

int CommandMethordGvrZ::cmdSetDensity(int density) {
    // The unsigned cast lets one comparison bound both ends: 45 becomes 30, and so does -1, which
    // turns into 4294967295.
    const unsigned int d = static_cast<unsigned int>(density) > 30 ? 30 : static_cast<unsigned int>(density);
    return send(commandText("~SD%u\r\n", d));
}

int CommandMethordGvrZ::cmdSetPaperMode(int mode) {
    // 1 is W, 2 is N and 3 is M.
    const char m = letterOf(mode, "WNM");
    if (!m) return 3;
    return send(commandText("^XA^JSA^MN%c^XZ\r\n", m));
}

int CommandMethordGvrZ::cmdSetTearOffset(int offset) {
    if (offset > 999) offset = 999;
    if (offset < -999) offset = -999;
    // The sign and three digits are always sent. The width in %04d counts the minus, so -7 gives
    // "-007", while 7 needs the written plus and %03d to give "+007".
    return send(offset >= 0 ? commandText("~TA+%03d", offset) : commandText("~TA%04d", offset));
}

int CommandMethordGvrZ::cmdSetPrintPara(int mode, int method) {
    const char m = letterOf(mode, "TPRC"), t = letterOf(method, "DT");
    // Both letters are checked before the first send, since the format is opened by one send and
    // closed by the next; a refusal in between would leave it open.
    if (!m || !t) return 3;
    send(commandText("^XA^MM%c", m));
    return send(commandText("^MT%c^XZ\r\n", t));
}

int CommandMethordGvrZ::cmdSetLabelOffset(int shift, int top) {
    // The shift changes sign: 20 is sent as ^LS-20. Widening to long long first keeps the negation
    // of the smallest int from overflowing.
    return send(commandText("^XA^LS%lld^LT%d^XZ\r\n", -static_cast<long long>(shift), top));
}

int CommandMethordGvrZ::cmdSetPrintDirection(int direction) {
    const char d = letterOf(direction, "NI");
    if (!d) return 3;
    return send(commandText("^XA^PO%c^XZ\r\n", d));
}

int CommandMethordGvrZ::cmdSetReferencePoint(int x, int y) { return send(commandText("^XA^LH%d,%d^XZ\r\n", x, y)); }

int CommandMethordGvrZ::cmdStartingCounter(int flag) {
    // Just the low byte of the flag counts, so 256 is taken as 0 and gets the text without ",a".
    return send((flag & 0xFF) == 0 ? "~wn25@printpcs,s" : "~wn25@printpcs,s,a");
}

int CommandMethordGvrZ::cmdStopCounting() { return send("~wn25@printpcs,t"); }
