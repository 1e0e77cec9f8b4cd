// GvrZ settings, control commands, downloads of fonts and pictures, and the RFID texts of a label
// format. A value outside a command's table sends nothing and answers 3.
#include <cstdlib>
#include <memory>
#include <string>

#include "builder/CommandText.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"
#include "platform/Clock.h"

using bsdk::commandText;

namespace {

// The letter of a value in a small table (1-based), or 0 when outside it.
char letterOf(int value, const char* letters) {
    const int n = static_cast<int>(std::char_traits<char>::length(letters));
    return value >= 1 && value <= n ? letters[value - 1] : 0;
}

char low(int v) { return static_cast<char>(v & 0xFF); }

}  // namespace

int CommandMethordGvrZ::cmdRestoreDefaults() { return send("^XA^JUF^XZ\r\n"); }

int CommandMethordGvrZ::cmdDeleteFile(const char* name) {
    if (!name) return 3;
    return send(commandText("^XA^ID%s^XZ\r\n", name));
}

int CommandMethordGvrZ::cmdFormatFlash() { return send("^XA^JBE^XZ\r\n"); }

int CommandMethordGvrZ::cmdSetClock(int month, int day, int year, int hour, int minute, int second) {
    return send(commandText("^XA^ST%d,%d,%d,%d,%d,%d^XZ\r\n", month, day, year, hour, minute, second));
}

int CommandMethordGvrZ::cmdSetPrintSpeed(int speed) { return send(commandText("^XA^PR%d^XZ\r\n", speed)); }

int CommandMethordGvrZ::cmdSetDensity(int density) {
    const unsigned int d = static_cast<unsigned int>(density) > 30 ? 30 : static_cast<unsigned int>(density);
    return send(commandText("~SD%u\r\n", d));
}

int CommandMethordGvrZ::cmdSetPaperMode(int mode) {
    const char m = letterOf(mode, "WNM");
    if (!m) return 3;
    return send(commandText("^XA^JSA^MN%c^XZ\r\n", m));
}

int CommandMethordGvrZ::cmdSetTearOffset(int offset) {
    if (offset > 999) offset = 999;
    if (offset < -999) offset = -999;
    return send(offset >= 0 ? commandText("~TA+%03d", offset) : commandText("~TA%04d", offset));
}

int CommandMethordGvrZ::cmdSetPrintPara(int mode, int method) {
    const char m = letterOf(mode, "TPRC"), t = letterOf(method, "DT");
    if (!m || !t) return 3;
    send(commandText("^XA^MM%c", m));
    return send(commandText("^MT%c^XZ\r\n", t));
}

int CommandMethordGvrZ::cmdSetLabelOffset(int shift, int top) {
    return send(commandText("^XA^LS%lld^LT%d^XZ\r\n", -static_cast<long long>(shift), top));
}

int CommandMethordGvrZ::cmdSetPrintDirection(int direction) {
    const char d = letterOf(direction, "NI");
    if (!d) return 3;
    return send(commandText("^XA^PO%c^XZ\r\n", d));
}

int CommandMethordGvrZ::cmdSetReferencePoint(int x, int y) { return send(commandText("^XA^LH%d,%d^XZ\r\n", x, y)); }

int CommandMethordGvrZ::cmdStartingCounter(int flag) {
    return send((flag & 0xFF) == 0 ? "~wn25@printpcs,s" : "~wn25@printpcs,s,a");
}

int CommandMethordGvrZ::cmdStopCounting() { return send("~wn25@printpcs,t"); }

int CommandMethordGvrZ::cmdFeedLabel() { return send("~PH"); }
int CommandMethordGvrZ::cmdCutPaper() { return send("^XA^CN0^XZ\r\n"); }
int CommandMethordGvrZ::cmdCalibrateMedia() { return send("~JC"); }
int CommandMethordGvrZ::cmdRebootPrinter() { return send("~JR"); }
int CommandMethordGvrZ::cmdPrintSelfTest() { return send("~WC"); }
int CommandMethordGvrZ::cmdPrintConfiguration() { return send("~WC"); }
int CommandMethordGvrZ::cmdPausePrinting() { return send("~PP"); }
int CommandMethordGvrZ::cmdResumePrinting() { return send("~PS"); }
int CommandMethordGvrZ::cmdCancelAllJobs() { return send("~JA"); }

int CommandMethordGvrZ::cmdDownloadBMP(const unsigned char* bmp, unsigned int size, const char* name, int mode,
                                       int threshold) {
    return downloadBmpAsDY(bmp, size, name, mode, threshold);
}

int CommandMethordGvrZ::cmdDownloadTTF(const unsigned char* bytes, unsigned int length, const char* name) {
    return downloadTtfAsDY(bytes, length, name);
}

int CommandMethordGvrZ::cmdRfidLogData() { return send("~HL"); }

int CommandMethordGvrZ::cmdRfidCalibrateTransponderPosition(const char* a, const char* b, const char* c, const char* d,
                                                            int letter) {
    if (!a || !b || !c || !d) return 3;
    return send(commandText("^XA^HR%s,%s,%s,%s,%c^XZ", a, b, c, d, low(letter)));
}

int CommandMethordGvrZ::cmdRfidWriteFormat(int operation, int start, int count, int format, const char* data, int) {
    if (!data) return 3;
    send(commandText("^RFW,%c,%d,%d,%c", low(operation), start, count, low(format)));
    return send(commandText("^FD%s^FS", data));
}

int CommandMethordGvrZ::cmdRfidReadFormat(int operation, int start, int count, int format) {
    send(commandText("^RFR,%c,%d,%d,%c^XZ", low(operation), start, count, low(format)));
    platform::Clock::sleepMs(5000);
    return send("~HL");
}

int CommandMethordGvrZ::cmdRfidRetriesNum(int retries) { return send(commandText("^RR%d", retries)); }

int CommandMethordGvrZ::cmdRfidReadAndWritePowerLevel(int readPower, int writePower) {
    return send(commandText("^RW%d,%d", readPower, writePower));
}

int CommandMethordGvrZ::cmdRfidVerifyEncoding(int letter) { return send(commandText("^WV%c", low(letter))); }

int CommandMethordGvrZ::cmdRfidLockOrUnlockTagMemory(int a, int b, int c, int d) {
    return send(commandText("^RLM,%c,%c,%c,%c", low(a), low(b), low(c), low(d)));
}

int CommandMethordGvrZ::cmdRfidLockMemorySectionPermanently(int startBlock, int blockCount) {
    return send(commandText("^RLB,%d,%d", startBlock, blockCount));
}

int CommandMethordGvrZ::cmdRfidSetUpParameters(int a, const char* b, int c, int d, int e, int f, int g) {
    if (!b) return 3;
    send(commandText("^RS%d,%s,%d,%d,%c,%c,,%d", a, b, c, d, low(e), low(f), g));
    return 2;
}
