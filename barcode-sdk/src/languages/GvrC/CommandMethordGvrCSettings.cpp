// GvrC settings: "! U1" device lines for defaults, stored files, clock, speed, darkness, media,
// tear-off, print mode and direction. A value outside a command's table answers 3 or sends nothing.
#include "builder/CommandText.h"
#include "languages/GvrC/CommandMethordGvrC.h"

using bsdk::commandText;

int CommandMethordGvrC::cmdRestoreDefaults() { return send("RECOVER-FACTORY\r\n"); }

int CommandMethordGvrC::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    return send(commandText("! U1 DEL %s\r\n", name));
}

// The wildcard covers every stored file, not one kind.
int CommandMethordGvrC::cmdFormatFlash() { return send("! U1 DEL *.*\r\n"); }

int CommandMethordGvrC::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    // Date and time are separate commands, each after its own "! U1" line. The date goes month
    // first, as in 12-31-2024.
    return send(commandText("! U1\r\nSET-DATE %d-%d-%d\r\n! U1\r\nSET-TIME %d:%d:%d\r\n", month, day, year, hour, minute,
                            second));
}

int CommandMethordGvrC::cmdSetPrintSpeed(int speed) {
    // The printer's scale starts one lower: speed 4 is sent as 3. Speed 0 stays 0, so 0 and 1 send
    // the same line.
    return send(commandText("! U1 SPEED %d\r\n", speed == 0 ? 0 : speed - 1));
}

int CommandMethordGvrC::cmdSetDensity(int density) {
    // The cast turns a negative density into a large number, so one comparison refuses both ends.
    if (static_cast<unsigned int>(density) > 30) return 3;
    // Ten tone steps per density step, with 10 as the middle: 1 gives -90, 10 gives 0, 30 gives
    // 200. Density 0 is sent as -99 instead of -100.
    return send(commandText("! U1 TONE %d\r\n", density == 0 ? -99 : density * 10 - 100));
}

int CommandMethordGvrC::cmdSetPaperMode(int mode) {
    if (mode == 1) return send("! U1 MN W 0\r\n");
    if (mode == 2) return send("! U1 MN N 0\r\n");
    return 3;
}

int CommandMethordGvrC::cmdSetSensorMode(int mode) {
    if (mode == 2) return send("! U1 setvar \"media.sense_mode\" \"bar\"\r\n");
    if (mode == 3) return send("! U1 setvar \"media.sense_mode\" \"gap\"\r\n");
    return 2;
}

int CommandMethordGvrC::cmdSetTearOffset(int offset) { return send(commandText("! U1 POST-TENSION %d\r\n", offset)); }

int CommandMethordGvrC::cmdSetPrintPara(int mode, int) {
    static constexpr char kModes[] = "TPRC";
    // The range check protects the index into kModes. Modes outside 1 to 4 send nothing and answer
    // 0.
    if (mode < 1 || mode > 4) return 0;
    return send(commandText("! U1 PRINT-MODE %c N\r\n", kModes[mode - 1]));
}

int CommandMethordGvrC::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("! U1 PRINT-ORIENT N\r\n");
    if (direction == 2) return send("! U1 PRINT-ORIENT I\r\n");
    return 0;
}
