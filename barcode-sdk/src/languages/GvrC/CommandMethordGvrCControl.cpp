// GvrC control commands: feed, calibrate, reboot, self-test (GvrC printers have no cut command).
#include "languages/GvrC/CommandMethordGvrC.h"

int CommandMethordGvrC::cmdFeedLabel() { return send("\x0c"); }
int CommandMethordGvrC::cmdCalibrateMedia() { return send("! U1 MEDIA-CALIBRATE\r\n"); }
int CommandMethordGvrC::cmdRebootPrinter() { return send("! U1 do \"device.reset\" \"\"\r\n"); }
int CommandMethordGvrC::cmdPrintSelfTest() { return send("! U1 PRN-CONFIG-LIST\r\n"); }
int CommandMethordGvrC::cmdPrintConfiguration() { return send("! U1 PRN-CONFIG-LIST\r\n"); }
