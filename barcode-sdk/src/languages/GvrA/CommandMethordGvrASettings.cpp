// GvrA settings: speed, darkness, media, sensor, direction, reference point, defaults and stored
// files (the print mode and its value are kept with the print record, in CommandMethordGvrA.cpp).
#include "builder/CommandText.h"
#include "languages/GvrA/CommandMethordGvrA.h"

using bsdk::commandText;

// Speed is sent as one character, two codes per step above 64: speed 3 gives 70, so "PF".
int CommandMethordGvrA::cmdSetPrintSpeed(int speed) {
    return send(commandText("P%c\r\n", static_cast<char>((2 * speed + 64) & 0xFF)));
}

int CommandMethordGvrA::cmdSetDensity(int density) {
    if (static_cast<unsigned int>(density) > 30) return 3;
    return send(commandText("H%02d\r\n", density));
}

// Mode 2 sends "j24040", any other mode "j24000".
int CommandMethordGvrA::cmdSetPaperMode(int mode) {
    return send(commandText("%cj2%02x%02x%c%c", 0x02, 0x40, mode == 2 ? 0x40 : 0x00, '\r', '\n'));
}

// Modes other than 2 and 3 send nothing and return 0.
int CommandMethordGvrA::cmdSetSensorMode(int mode) {
    if (mode == 2) return send("\x02r\r\n");
    if (mode == 3) return send("\x02" "e\r\n");
    return 0;
}

int CommandMethordGvrA::cmdSetPrintDirection(int direction) {
    if (direction == 1) return send("\x02u0\r\n");
    if (direction == 2) return send("\x02u1\r\n");
    return 0;
}

// x goes into the C record and y into the R record.
int CommandMethordGvrA::cmdSetReferencePoint(int x, int y) { return send(commandText("C%04d\r\nR%04d\r\n", x, y)); }

int CommandMethordGvrA::cmdRestoreDefaults() { return send("\x02KrEEP\r\n"); }

int CommandMethordGvrA::cmdFormatFlash() { return send("\x02qB\r\n"); }

// The name is not looked up first: a record goes out for each pairing of A and B with G, L and F,
// and 0 is returned whatever the sends answer.
int CommandMethordGvrA::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    for (const char* record : {"xAG", "xBG", "xAL", "xBL", "xAF", "xBF"})
        send(commandText("\x02%s%s\r\n", record, name));
    return 0;
}
