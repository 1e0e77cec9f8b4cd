// GvrA control commands: feed, cut, calibrate, reboot, self-test.
#include "languages/GvrA/CommandMethordGvrA.h"
#include "platform/Clock.h"

// The literal is split because F is a hex digit: "\x02F" would be the single character 0x2F.
int CommandMethordGvrA::cmdFeedLabel() { return send("\x02" "F\r\n"); }
int CommandMethordGvrA::cmdCutPaper() { return send("\x02o\r\n"); }
int CommandMethordGvrA::cmdCalibrateMedia() { return send("\x02JC\r\n"); }

// The "H" record, which also closes a print in cmdPrintLabels, goes 20 ms ahead of the "#" record.
int CommandMethordGvrA::cmdRebootPrinter() {
    send("\x02H\r\n");
    platform::Clock::sleepMs(20);
    return send("\x01#\r\n");
}

int CommandMethordGvrA::cmdPrintSelfTest() { return send("\x02Z\r\n"); }
int CommandMethordGvrA::cmdPrintConfiguration() { return send("\x02Z\r\n"); }
