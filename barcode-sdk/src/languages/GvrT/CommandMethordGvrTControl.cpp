// GvrT control commands: feed, cut, calibrate, reboot, self-test.
#include "languages/GvrT/CommandMethordGvrT.h"

// The hex escape ends at "!", which is no hex digit, so the line starts with the single byte ESC.
int CommandMethordGvrT::cmdFeedLabel() { return send("\x1b!F\r\n"); }
int CommandMethordGvrT::cmdCutPaper() { return send("CUT\r\n"); }
int CommandMethordGvrT::cmdCalibrateMedia() { return send("AUTODETECT\r\n"); }
int CommandMethordGvrT::cmdRebootPrinter() { return send("\x1b!C\r\n"); }
int CommandMethordGvrT::cmdPrintSelfTest() { return send("SELFTEST\r\n"); }
// The self-test command serves for the configuration printout too.
int CommandMethordGvrT::cmdPrintConfiguration() { return send("SELFTEST\r\n"); }
