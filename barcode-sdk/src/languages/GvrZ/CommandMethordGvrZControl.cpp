// GvrZ control commands: feed, cut, calibrate, reboot, self-test, pause, resume, cancel.
#include "languages/GvrZ/CommandMethordGvrZ.h"

// Sends one fixed command per action and returns the result of send. The cut is a small format
// framed by ^XA and ^XZ; the others are bare tilde commands. Self-test and configuration both send
// ~WC.
int CommandMethordGvrZ::cmdFeedLabel() { return send("~PH"); }
int CommandMethordGvrZ::cmdCutPaper() { return send("^XA^CN0^XZ\r\n"); }
int CommandMethordGvrZ::cmdCalibrateMedia() { return send("~JC"); }
int CommandMethordGvrZ::cmdRebootPrinter() { return send("~JR"); }
int CommandMethordGvrZ::cmdPrintSelfTest() { return send("~WC"); }
int CommandMethordGvrZ::cmdPrintConfiguration() { return send("~WC"); }
int CommandMethordGvrZ::cmdPausePrinting() { return send("~PP"); }
int CommandMethordGvrZ::cmdResumePrinting() { return send("~PS"); }
int CommandMethordGvrZ::cmdCancelAllJobs() { return send("~JA"); }
