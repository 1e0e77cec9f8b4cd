// GvrZ RFID commands: texts that go into the open label format, and the read that asks for the
// RFID log after the tag was read.
#include "builder/CommandText.h"
#include "languages/GvrZ/CommandMethordGvrZ.h"
#include "platform/Clock.h"

using bsdk::commandText;

namespace {

// A letter argument: the low byte of its int.
char low(int v) { return static_cast<char>(v & 0xFF); }

}  // namespace

// Sent on its own, outside ^XA and ^XZ; the answer is left for the caller to read from the
// connection.
int CommandMethordGvrZ::cmdRfidLogData() { return send("~HL"); }

int CommandMethordGvrZ::cmdRfidCalibrateTransponderPosition(const char* a, const char* b, const char* c, const char* d,
                                                            int letter) {
    // The four texts are checked before anything is sent, so a null one sends nothing and answers
    // 3. Unlike the other RFID texts here, this one brings both its ^XA and its ^XZ.
    if (!a || !b || !c || !d) return 3;
    return send(commandText("^XA^HR%s,%s,%s,%s,%c^XZ", a, b, c, d, low(letter)));
}

int CommandMethordGvrZ::cmdRfidWriteFormat(int operation, int start, int count, int format, const char* data, int) {
    // Refused before the ^RFW goes out, so no write command is left in the format without its
    // data.
    if (!data) return 3;
    // 72, 0, 12 and 49 give "^RFW,H,0,12,1", as 72 and 49 are the characters H and 1.
    send(commandText("^RFW,%c,%d,%d,%c", low(operation), start, count, low(format)));
    return send(commandText("^FD%s^FS", data));
}

int CommandMethordGvrZ::cmdRfidReadFormat(int operation, int start, int count, int format) {
    // The ^XZ closes the open format, so this read has to be the last thing put into it.
    send(commandText("^RFR,%c,%d,%d,%c^XZ", low(operation), start, count, low(format)));
    // Blocks the caller for five seconds, so that the printer can get through the read before its
    // log is asked for.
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
    // The two commas in a row leave one parameter empty: 8, "F0", 0, 1, 78, 48, 1 give
    // "^RS8,F0,0,1,N,0,,1".
    send(commandText("^RS%d,%s,%d,%d,%c,%c,,%d", a, b, c, d, low(e), low(f), g));
    return 2;
}
