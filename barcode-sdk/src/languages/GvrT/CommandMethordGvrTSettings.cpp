// GvrT settings: speed, darkness levels, media, print mode and ribbon, direction, tear-off,
// reference point, clock, defaults and stored files.
#include <cstring>

#include "builder/CommandText.h"
#include "builder/DensityLevel.h"
#include "languages/GvrT/CommandMethordGvrT.h"

using bsdk::commandText;

// Turns printer settings into lines of command text, each ended by CR LF, and passes them to send.
// Numeric values are written as given, apart from the density, while modes pick fixed lines. A
// mode outside the known numbers sends nothing and still returns 0.
int CommandMethordGvrT::cmdSetPrintSpeed(int speed) { return send(commandText("SPEED %d\r\n", speed)); }

// Densities above the level table (30) print at its top level, 15.
int CommandMethordGvrT::cmdSetDensity(int density) {
    return send(commandText("DENSITY %d\r\n", bsdk::densityLevel(density)));
}

int CommandMethordGvrT::cmdSetPaperMode(int mode) {
    if (mode == 1) return send("GAP 2 mm,0\r\n");
    if (mode == 2) return send("GAP 0,0\r\n");
    if (mode == 3) return send("BLINE 2 mm,0\r\n");
    return 0;
}

// The two arguments act independently and the results of send are not passed on: mode 4 with
// ribbon 2 sends SET CUTTER BATCH, then SET RIBBON ON.
int CommandMethordGvrT::cmdSetPrintPara(int mode, int ribbon) {
    static const char* const kModes[] = {"SET TEAR ON\r\n", "SET PEEL ON\r\n", "SET TEAR OFF\r\n",
                                         "SET CUTTER BATCH\r\n"};
    if (mode >= 1 && mode <= 4) send(kModes[mode - 1]);
    if (ribbon == 1) send("SET RIBBON OFF\r\n");
    if (ribbon == 2) send("SET RIBBON ON\r\n");
    return 0;
}

// Callers count from 1 and the command from 0, so 1 sends DIRECTION 0.
int CommandMethordGvrT::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("DIRECTION 0\r\n");
    if (direction == 2) return send("DIRECTION 1\r\n");
    return 0;
}

int CommandMethordGvrT::cmdSetTearOffset(int offset) { return send(commandText("OFFSET %d dot\r\n", offset)); }

int CommandMethordGvrT::cmdSetReferencePoint(int x, int y) { return send(commandText("REFERENCE %d,%d\r\n", x, y)); }

int CommandMethordGvrT::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    // The lines go out year first, so these arguments follow the format string, not the parameter
    // order.
    return send(commandText("@YEAR = \"%d\"\r\n@MONTH = \"%d\"\r\n@DATE = \"%d\"\r\n@HOUR = \"%d\"\r\n"
                            "@MINUTE = \"%d\"\r\n@SECOND = \"%d\"\r\n",
                            year, month, day, hour, minute, second));
}

int CommandMethordGvrT::cmdRestoreDefaults() { return send("INITIALPRINTER\r\n"); }

int CommandMethordGvrT::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    // A name with a drive prefix must bring its own quotes: F,"A.BMP" goes out unchanged, while
    // A.BMP is quoted here.
    return send(std::strstr(name, "F,") ? commandText("KILL %s\r\n", name) : commandText("KILL \"%s\"\r\n", name));
}

int CommandMethordGvrT::cmdFormatFlash() { return send("KILL \"*\"\r\nKILL F,\"*\"\r\n"); }
