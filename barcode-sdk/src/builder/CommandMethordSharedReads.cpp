/*
 * Turns printer replies into the numbers and flags that callers of the SDK receive. The setting
 * reads send fixed query texts through queryHexValue and, where needed, remap, scale or
 * sign-convert the number that comes back. Host status takes three steps: queryHostStatus sends
 * the query and reads with threeLines as its end test, scanHostStatus splits the text into
 * numbers, and applyHostStatus turns those into flags. The class adds no fields of its own, so no
 * call here depends on an earlier one.
 */
#include "builder/CommandMethordSharedReads.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/SdkLog.h"

namespace {

// The error lines name the GvrZ builder, whose reads these are, in every language that shares them.
constexpr const char* kCls = "CommandMethordGvrZ";

// The host status has come whole with the ETX of its third line (and the CR LF after it).
unsigned int threeLines(const unsigned char* reply, unsigned int length) {
    unsigned int etx = 0;
    for (unsigned int i = 0; i < length; ++i) {
        if (reply[i] != 0x03 || ++etx < 3) continue;
        // The length test comes first so that the two bytes after the ETX are looked at only when
        // they have arrived; otherwise the status ends at the ETX itself.
        return i + 3 <= length && reply[i + 1] == '\r' && reply[i + 2] == '\n' ? i + 3 : i + 1;
    }
    return 0;
}

// Sign and magnitude of a setting byte: bit 7 is the sign.
int signMagnitude(unsigned int v) { return (v & 0x80) ? -static_cast<int>(v & 0x7F) : static_cast<int>(v & 0x7F); }

}  // namespace

CommandMethordSharedReads::CommandMethordSharedReads(Printer* printer, PrinterLanguage language)
    : CommandMethordLanguage(printer, language) {}

CommandMethordSharedReads::HostStatusReply CommandMethordSharedReads::scanHostStatus(const char* reply) {
    HostStatusReply r;
    int used = 0;
    // %n records in used how far the scan came but is not counted, so a full match gives 12 + 11 +
    // 1 = 24. An empty text fails its conversion and leaves the count at 23.
    int scanned = std::sscanf(reply,
                              "\x02%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\x03\r\n"
                              "\x02%d,%d,%d,%d,%d,%d,%d,%d,%08d,%d,%d\x03\r\n"
                              "\x02%11[^,]%n",
                              &r.l1[0], &r.l1[1], &r.l1[2], &r.l1[3], &r.l1[4], &r.l1[5], &r.l1[6], &r.l1[7], &r.l1[8],
                              &r.l1[9], &r.l1[10], &r.l1[11], &r.l2[0], &r.l2[1], &r.l2[2], &r.l2[3], &r.l2[4],
                              &r.l2[5], &r.l2[6], &r.l2[7], &r.l2[8], &r.l2[9], &r.l2[10], r.text, &used);
    if (scanned == 24) {
        // The third line's text is kept up to its field; the rest of it up to the comma is skipped.
        const char* rest = reply + used;
        // With a text of 15 characters the first scan stops after 11; this passes the other 4 to
        // reach the comma. Without a comma it stops at the terminating zero and the next scan adds
        // nothing.
        rest += std::strcspn(rest, ",");
        scanned += std::sscanf(rest, ",%d\x03", &r.l1[9]) == 1 ? 1 : 0;
    }
    r.whole = scanned == 25;
    return r;
}

CommandMethordSharedReads::HostStatusReply CommandMethordSharedReads::queryHostStatus(const char* query,
                                                                                  const char* cls) {
    const HostStatusReply r = scanHostStatus(replyText(query, threeLines).c_str());
    // Read as clear flags, silence or garbage would say that the printer is ready.
    if (!r.whole) bsdk::failCode(cls, "cmdGetPrinterStatus", 17);
    return r;
}

void CommandMethordSharedReads::applyHostStatus(const HostStatusReply& r, uint32_t headTooHot, tagPrinterStatus* status) {
    status->paused = static_cast<uint32_t>(r.l1[2]);
    status->paperOut = static_cast<uint32_t>(r.l1[1]);
    status->paperNearOut = 0;
    status->headTooHot = headTooHot;
    status->headOpened = static_cast<uint32_t>(r.l2[2]);
    status->receiveBufferFull = static_cast<uint32_t>(r.l1[5]);
    status->ribbonOut = static_cast<uint32_t>(r.l2[3]);
    status->cutterError = 0;
    status->otherError = 0;
    // Busy takes no part in the stop test below, so a printer can be busy and ready at once.
    status->printerBusy = r.l1[4] != 0 ? 1 : 0;
    const bool stopped = status->paused == 1 || status->paperOut == 1 || status->headTooHot == 1 ||
                         status->headOpened == 1 || status->receiveBufferFull == 1 || status->ribbonOut == 1;
    status->ready = stopped ? 0 : 1;
}

// A short buffer is not an error: size 4 receives "FV1" with its terminating zero, and the result
// is still 0.
int CommandMethordSharedReads::sdkVersionText(char* buffer, unsigned int size) {
    if (!buffer || size == 0) return 3;
    std::snprintf(buffer, size, "%s", "FV1.000.00");
    return 0;
}

int CommandMethordSharedReads::cmdGetPrinterName(char* buffer, unsigned int size) {
    return textQuery("~WN00@ini,r,PrinterName~\r\n", buffer, size);
}

int CommandMethordSharedReads::cmdGetFirmwareVersion(char* buffer, unsigned int size) {
    return textQuery("~WN01@version~\r\n", buffer, size);
}

int CommandMethordSharedReads::cmdGetSerialNumber(char* buffer, unsigned int size) {
    return textQuery("~WN00@ini,r,Serial0~\r\n", buffer, size);
}

// Divides the value by 25.4 and returns ten times the result, stepped to halves by its first
// decimal: 0 to 3 goes down, 4 and 5 give the half, 6 to 9 go up. A value of 64 gives 2.5 and
// returns 25; 76 gives 2.9 and returns 30.
int CommandMethordSharedReads::cmdGetPrintSpeed() {
    const unsigned int a = queryHexValue("~WN00@eep,r,0x0f,0,15~\r\n") * 100u;
    const unsigned int tenths = (a / 254) % 10;
    const unsigned int c = (a / 2540) * 10;
    return static_cast<int>(tenths < 4 ? c : tenths <= 5 ? c + 5 : c + 10);
}

int CommandMethordSharedReads::cmdGetPrintDensity() {
    return static_cast<int>(queryHexValue("~WN00@eep,r,12,0,7~\r\n"));
}

// The printer's numbering differs from the SDK's, so the value must be mapped, and an unknown one
// fails rather than passing through.
int CommandMethordSharedReads::cmdGetPaperMode() {
    switch (queryHexValue("~WN00@eep,r,1C,0,2~\r\n")) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 1;
    default: bsdk::failCode(kCls, "cmdGetPaperMode", 17);
    }
}

// The conversion to int drops the fraction: 8 gives 203.2 and returns 203, 12 gives 304.8 and
// returns 304.
int CommandMethordSharedReads::cmdGetResolution() {
    return static_cast<int>(static_cast<float>(queryHexValue("~WN00@eep,r,0x18,0,7~\r\n")) * 25.4f);
}

int CommandMethordSharedReads::cmdGetSensorMode() { return queryHexValue("~WN00@eep,r,0x2B,0,2~\r\n") == 0 ? 2 : 3; }

// Takes two queries, because the first answer decides which cell holds the length.
int CommandMethordSharedReads::cmdGetLabellength() {
    const unsigned int continuous = queryHexValue("~WN00@eep,r,0x1C,0,2~\r\n");
    return static_cast<int>(queryHexValue(continuous ? "~WN00@eep,r,0x1B,0,15~\r\n" : "~WN00@eep,r,0x1E,0,15~\r\n"));
}

// Shares cell 0x01 with the vertical offset, which asks for 8,15 instead of 0,7. A value of 0x85
// returns -5.
int CommandMethordSharedReads::cmdGetTearOffset() { return signMagnitude(queryHexValue("~WN00@eep,r,0x01,0,7~\r\n")); }

int CommandMethordSharedReads::cmdGetPrintVerticalOffset() {
    return signMagnitude(queryHexValue("~WN00@eep,r,0x01,8,15~\r\n"));
}

// Unlike the other two offsets this one is 16-bit two's complement, and its sign is turned round:
// 0xFFF6 is -10 and returns 10. The negation is done in int, so 0x8000 gives 32768 without
// overflow.
int CommandMethordSharedReads::cmdGetPrintHorizontalOffset() {
    return -static_cast<int16_t>(static_cast<uint16_t>(queryHexValue("~WN00@eep,r,0x0C,0,15~\r\n")));
}

int CommandMethordSharedReads::cmdGetPrintMode() {
    switch (queryHexValue("~WN00@eep,r,0x1C,4,7~\r\n")) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: bsdk::failCode(kCls, "cmdGetPrintMode", 17);
    }
}

int CommandMethordSharedReads::cmdGetPrintMethod() { return queryHexValue("~WN00@eep,r,0x0D,0,1~\r\n") == 0 ? 1 : 2; }

int CommandMethordSharedReads::cmdGetPrintDirection() {
    return queryHexValue("~WN00@eep,r,0x48,0,1~\r\n") == 0 ? 1 : 2;
}
