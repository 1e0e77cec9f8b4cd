// GvrE control commands: feed, cut, calibrate, reboot, self-test.
#include "languages/GvrE/CommandMethordGvrE.h"

int CommandMethordGvrE::cmdFeedLabel() { return send("~PH"); }
int CommandMethordGvrE::cmdCutPaper() { return send("C\r\n"); }
int CommandMethordGvrE::cmdCalibrateMedia() { return send("xa\r\n"); }
int CommandMethordGvrE::cmdRebootPrinter() { return send("^@\r\n"); }
int CommandMethordGvrE::cmdPrintSelfTest() { return send("U\r\n"); }
// GvrE sends the same "U" command here as for the self-test, so to the printer the two calls are
// one request.
int CommandMethordGvrE::cmdPrintConfiguration() { return send("U\r\n"); }
