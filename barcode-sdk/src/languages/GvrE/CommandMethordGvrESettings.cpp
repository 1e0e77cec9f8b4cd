// GvrE settings: speed, darkness levels, media, print mode, direction, reference point, clock,
// defaults and stored files.
#include "builder/CommandText.h"
#include "builder/DensityLevel.h"
#include "languages/GvrE/CommandMethordGvrE.h"

using bsdk::commandText;

int CommandMethordGvrE::cmdSetPrintSpeed(int speed) { return send(commandText("S%d\r\n", speed)); }

int CommandMethordGvrE::cmdSetDensity(int density) {
    return send(commandText("D%d\r\n", bsdk::densityLevel(density)));
}

// A mode other than 1, 2 or 3 sends nothing and still returns 0.
int CommandMethordGvrE::cmdSetPaperMode(int mode) {
    if (mode == 1) return send("Q1,16\r\n");
    if (mode == 2) return send("Q1,0\r\n");
    if (mode == 3) return send("Q1,B16\r\n");
    return 0;
}

// Sends "O" alone first, then one option line chosen by mode, where any value but 2, 3 or 4 falls
// to "JF". A flag of 1 adds "OD". Results of the sends are not passed on.
int CommandMethordGvrE::cmdSetPrintPara(int mode, int flag) {
    send("O\r\n");
    send(mode == 2 ? "OP\r\n" : mode == 3 ? "JB\r\n" : mode == 4 ? "OC\r\n" : "JF\r\n");
    if (flag == 1) send("OD\r\n");
    return 0;
}

int CommandMethordGvrE::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("ZT\r\n");
    if (direction == 2) return send("ZB\r\n");
    return 0;
}

int CommandMethordGvrE::cmdSetReferencePoint(int x, int y) { return send(commandText("R%d,%d\r\n", x, y)); }

int CommandMethordGvrE::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    return send(commandText("TS%d,%d,%d,%d,%d,%d\r\n", month, day, year, hour, minute, second));
}

int CommandMethordGvrE::cmdRestoreDefaults() { return send("^default\r\n"); }

// The name does not tell whether it is a form, a font or a graphic, so a delete goes out for each
// kind. Only the result of the last send is returned.
int CommandMethordGvrE::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    send(commandText("FK\"%s\"\r\n", name));
    send(commandText("EK\"%s\"\r\n", name));
    return send(commandText("GK\"%s\"\r\n", name));
}

// The same three deletes as in cmdDeleteFile, with "*" in place of a name to cover every stored
// file.
int CommandMethordGvrE::cmdFormatFlash() { return send("EK\"*\"\r\nFK\"*\"\r\nGK\"*\"\r\n"); }
