// The second-generation command set: the single exchange (one try) and the retried exchange
// (tries until the printer accepts), each a table of commands with their texts, waits and
// records; the argument tests come first and send nothing when they fail.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Console.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/HexText.h"
#include "src/printer/V2/V2CommandRows.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

using namespace v2rows;

// The read limit handed to the exchange in runSingle and qvSetPhotocellData. The arrays it fills
// are declared with kReplyBufferSize, so that size must not fall below this one.
constexpr int kReadSize = cPrinter::kRecvBufferSize;

// A plain function pointer: default arguments of CommandFrame::of do not pass through it, and
// adding an overload of that name would leave auto unable to pick one.
constexpr auto frameOf = &CommandFrame::of;

constexpr auto be16 = &CommandFrame::be16;

// An empty string passes, since all_of finds nothing to reject, so callers also test the length.
// The cast to unsigned char is needed because isxdigit is undefined for the negative values a
// plain char may hold.
bool allHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Removes one occurrence and does nothing when there is none. A repeated mark therefore stays in
// the text and fails the digit test later: "1..2" becomes "1.2", which is not all hex.
void eraseFirst(std::string& s, char c) {
    const auto at = s.find(c);
    if (at != std::string::npos) s.erase(at, 1);
}

// The two version bytes: the digits left after the marks are removed, as hex digit pairs
// ("102" -> 01 02, "12" -> 12 00). Only two bytes carry it: more than four digits, or a
// character that is no hex digit, cannot be sent as the text says.
bool versionBytes(std::string digits, std::vector<uint8_t>& out) {
    // Four digits fill the two bytes exactly. The empty text is tested by itself because allHex
    // would let it pass.
    if (digits.empty() || digits.size() > 4 || !allHex(digits)) return false;
    // An odd count gets its zero in front, so the pairs line up from the right: "102" becomes
    // "0102", not "1020".
    if (digits.size() % 2) digits.insert(0, "0");
    out = hexStringToBytes(digits);
    // One or two digits give a single byte; the second is filled with 00, so "1" ends as 01 00.
    out.resize(2, 0);
    return true;
}

}  // namespace

namespace {

using Single = cPrinterV2::SingleCommand;
using Retry = cPrinterV2::RetryCommand;

// The single exchange's rows: what results 1, 2 and 4 and a status byte 0 write.
const Single kMotorDrive = {.command = 0x24, .timeoutMs = 2,
                            .refusedLine = out("error:qvSetMotorDrive->qvPrintSendCommand error!"),
                            .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetMotorDrive timeout!"),
                            .portRecord = noRecord, .zeroRecord = noRecord};
// Only a timeout leaves a record here. A failed port or a zero status shows in the return value
// alone.
const Single kAutoPaper = {.command = 0x25, .timeoutMs = 2,
                           .refusedLine = out("error:qvSetAutoPaperDelivery->qvPrintSendCommand error!"),
                           .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetAutoPaperDelivery timeout!"),
                           .portRecord = noRecord, .zeroRecord = noRecord};
const Single kCancel = {.command = 0xDA, .timeoutMs = 2,
                        .refusedLine = out("error:qvSetCanclePrint->qvPrintSendCommand error!"),
                        .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetCanclePrint timeout!"),
                        .portRecord = noRecord, .zeroRecord = noRecord};
const Single kDisconnect = {.command = 0xFE, .timeoutMs = 2,
                            .refusedLine = out("error:qvSetDiscannnect->qvPrintSendCommand error!"),
                            .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetDiscannnect timeout!"),
                            .portRecord = noRecord, .zeroRecord = noRecord};
const Single kTestPage = {.command = 0x80, .timeoutMs = 2,
                          .refusedLine = out("error:qvSetPrintTestPage->qvPrintSendCommand error!"),
                          .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetPrintTestPage timeout!"),
                          .portRecord = noRecord, .zeroRecord = noRecord};
// No outcome of this command is recorded; a caller learns of a failure only from the false return,
// and a refused send also writes its line.
const Single kEncodeKey = {.command = 0x1C, .timeoutMs = 2,
                           .refusedLine = out("error:qvSetEncodeKey->qvPrintSendCommand error!"),
                           .refusedRecord = noRecord, .timeoutRecord = noRecord, .portRecord = noRecord,
                           .zeroRecord = noRecord};
const Single kSnCode = {.command = 0x2A, .timeoutMs = 2,
                        .refusedLine = out("error:qvSetSnCode->qvPrintSendCommand error!"), .refusedRecord = noRecord,
                        .timeoutRecord = rec(22, "qvSetSnCode timeout!"), .portRecord = noRecord,
                        .zeroRecord = noRecord};
const Single kSenserLimit = {.command = 0x2B, .timeoutMs = 2,
                             .refusedLine = out("error:qvSetModifySenserLimit->qvPrintSendCommand error!"),
                             .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetModifySenserLimit timeout!"),
                             .portRecord = noRecord, .zeroRecord = noRecord};
// A zero status is recorded here as -1, apart from the 22 of a timeout, so the last error tells a
// refusal from silence.
const Single kHardwareVersion = {.command = 0x29, .timeoutMs = 2,
                                 .refusedLine = out("error:qvSetHardwareVersion->qvPrintSendCommand error!"),
                                 .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetHardwareVersion timeout!"),
                                 .portRecord = noRecord, .zeroRecord = rec(-1, "printer command refuse!")};
// A refused copy count fails the page: it is recorded, or the page would fail as a success.
const Single kPrintCount = {.command = 0x15, .timeoutMs = 2,
                            .refusedLine = out("error:qvSetPrintCount->qvPrintSendCommand error!"),
                            .refusedRecord = noRecord, .timeoutRecord = rec(22, "printer command timeout or refuse!"),
                            .portRecord = noRecord, .zeroRecord = rec(22, "printer command timeout or refuse!")};
const Single kWifiSsid = {.command = 0xA0, .timeoutMs = 2,
                          .refusedLine = out("error:qvSetWifiSsid->qvPrintSendCommand error!"),
                          .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetWifiSsid timeout!"),
                          .portRecord = noRecord, .zeroRecord = noRecord};
const Single kWifiPassword = {.command = 0xA1, .timeoutMs = 2,
                              .refusedLine = out("error:qvSetWifiPassword->qvPrintSendCommand error!"),
                              .refusedRecord = noRecord, .timeoutRecord = rec(22, "qvSetWifiPassword timeout!"),
                              .portRecord = noRecord, .zeroRecord = noRecord};
const Single kPositionTransfer = {.command = 0x83, .timeoutMs = 2,
                                  .refusedLine = out("error:qvSetPostionTransferMode->qvPrintSendCommand error!"),
                                  .refusedRecord = noRecord, .timeoutRecord = noRecord, .portRecord = noRecord,
                                  .zeroRecord = noRecord};
// Each failure is recorded and none writes a line. A send that gets no answer, for whichever
// reason, gives 6, while a printer that answers with status 0 gives 5, so the caller can tell the
// two apart.
const Single kUpdateFirmware = {.command = 0xF5, .timeoutMs = 50, .refusedLine = none,
                                .refusedRecord = rec(6, "qvSetUpdateFirmware timeout!"),
                                .timeoutRecord = rec(6, "qvSetUpdateFirmware timeout!"),
                                .portRecord = rec(6, "qvSetUpdateFirmware timeout!"),
                                .zeroRecord = rec(5, "qvSetUpdateFirmware refuse!")};
const Single kPhotocell = {.command = 0x50, .timeoutMs = 2,
                           .refusedLine = out("error:qvSetPhotocellData->qvPrintSendCommand error!"),
                           .refusedRecord = noRecord, .timeoutRecord = noRecord, .portRecord = noRecord,
                           .zeroRecord = noRecord};

// The retried exchange's rows; what a row leaves out is AckExchange::Row's default.
const Retry kConnect = {.command = 0xC1, .tries = 5, .timeoutMs = 50, .pendingTest = false,
                        .failLine = error("error:qvSetConnect->qvSetConnect error!"),
                        .acceptTwo = true, .successRecord = true, .noSupportRetries = true,
                        .finalRecord = rec(22, "printer command timeout or refuse!"),
                        .finalLine = out("error:qvSetConnect->printer status error!"), .wakeFirst = true};
// The one retry row with a record of its own for a refusal: 9 stands for a busy printer, beside
// the 22 of the final failure.
const Retry kPrintAllTime = {.command = 0x01, .tries = 5, .timeoutMs = 50, .firstLine = info("总开始"),
                             .timeoutLine = info("总开始超时"), .refuseLine = info("总开始拒绝"),
                             .refuseRecord = rec(9, "printer busy!"), .allowLine = info("总开始允许"),
                             .finalRecord = rec(22, "printer command timeout!"),
                             .finalLine = out("error:qvSetPrintAllTime timeout!")};
// A refusal is waited out much longer than a timeout, 700 ms against 100 ms. With 35 tries that
// are all refused, the pauses alone come to about 24 seconds, so a caller can be held that long
// before it gets false.
const Retry kPagePrint = {.command = 0x03, .tries = 35, .timeoutMs = 50, .firstLine = info("发送页开始"),
                          .timeoutLine = info("接收页开始超时"), .timeoutPauseMs = 100,
                          .refuseLine = info("接收页开始拒绝"), .refusePauseMs = 700,
                          .allowLine = info("接收页开始允许"),
                          .finalRecord = rec(22, "printer command timeout or refuse!"),
                          .finalLine = error("error:qvSetPagePrint printer error!")};
// The same command and pacing as the other two 0x13 rows; the rows differ in the texts they write
// and where the last one goes. A change to tries or pauses has to be made in all three to keep
// them alike.
const Retry kPageHighWidth = {.command = 0x13, .tries = 5, .timeoutMs = 50, .firstLine = info(""),
                              .timeoutPauseMs = 100, .refusePauseMs = 100,
                              .finalRecord = rec(22, "printer command timeout or refuse!"),
                              .finalLine = info("error:qvSetPageHighWidth printer error!")};
const Retry kPageHighWidthStdout = {.command = 0x13, .tries = 5, .timeoutMs = 50, .firstLine = info(""),
                                    .timeoutPauseMs = 100, .refusePauseMs = 100,
                                    .finalRecord = rec(22, "printer command timeout or refuse!"),
                                    .finalLine = out("error:qvSetPageHigh printer error!")};
// For the form of 0x13 that carries the height alone, without a width.
const Retry kPageHigh = {.command = 0x13, .tries = 5, .timeoutMs = 50, .timeoutPauseMs = 100, .refusePauseMs = 100,
                         .finalRecord = rec(22, "printer command timeout or refuse!"),
                         .finalLine = error("error:qvSetPageHigh printer error!")};
// The slow page end: ten tries with pauses of 500 ms, about 5 seconds of pauses at most, against
// about 3.5 seconds for the 35 short ones of the quick rows.
const Retry kPageTerminal = {.command = 0xE3, .tries = 10, .timeoutMs = 50, .firstLine = info("页结束"),
                             .timeoutLine = info("页结束超时"), .timeoutPauseMs = 500,
                             .refuseLine = info("页结束拒绝"), .refusePauseMs = 500, .allowLine = info("页结束允许"),
                             .finalRecord = rec(22, "qvSetPageTerminal timeout!"),
                             .finalLine = error("qvSetPageTerminal printer timeout!")};
// The page end of the models that poll it quickly (35 tries, 15 ms, 100 ms pauses).
const Retry kPageTerminalQuick = {.command = 0xE3, .tries = 35, .timeoutMs = 15, .firstLine = info("页结束"),
                                  .timeoutLine = info("页结束超时"), .timeoutPauseMs = 100,
                                  .refuseLine = info("页结束拒绝"), .refusePauseMs = 100,
                                  .allowLine = info("页结束允许"), .finalRecord = rec(22, "qvSetPageTerminal timeout!"),
                                  .finalLine = error("qvSetPageTerminal printer timeout!")};
// Equal to kPageTerminalQuick except for the final line, which goes out through another channel
// with another text. Keep the tries, waits and pauses of the two in step.
const Retry kPageTerminalQuickStdout = {.command = 0xE3, .tries = 35, .timeoutMs = 15, .firstLine = info("页结束"),
                                        .timeoutLine = info("页结束超时"), .timeoutPauseMs = 100,
                                        .refuseLine = info("页结束拒绝"), .refusePauseMs = 100,
                                        .allowLine = info("页结束允许"),
                                        .finalRecord = rec(22, "qvSetPageTerminal timeout!"),
                                        .finalLine = out("error:qvSetPageTerminal printer error!")};
// With 15 tries and 500 ms after each failed one, the pauses add up to about 7.5 seconds before
// the final record is written.
const Retry kPrintTerminal = {.command = 0xF3, .tries = 15, .timeoutMs = 15, .firstLine = info("总结束"),
                              .timeoutLine = info("总结束超时"), .timeoutPauseMs = 500,
                              .refuseLine = info("总结束拒绝"), .refusePauseMs = 500, .allowLine = info("总结束允许"),
                              .finalRecord = rec(22, "qvSetPrintTerminal timeout!"),
                              .finalLine = error("qvSetPrintTerminal printer timeout!")};
// The status test is off because this answer begins with version bytes, not a status: a 0 in the
// first data byte is a valid value there and must not count as a refusal.
const Retry kHighLevelInfo = {.command = 0xDC, .tries = 10, .timeoutMs = 15, .pendingTest = false,
                              .failLine = error("error:qvSetPrinterHighLevelInfo->qvPrintSendCommand error!"),
                              .failRecord = rec(-1, "qvSetPrinterHighLevelInfo error!"),
                              .statusTest = false, .noSupportRetries = true,
                              .finalRecord = rec(-1, "qvSetPrinterHighLevelInfo timeout!"),
                              .finalLine = error("error:qvSetPrinterHighLevelInfo timeout!")};

}  // namespace

// Sends the command once and turns the result into true or false, writing whatever the row holds
// for that outcome. True needs an answer whose first data byte is not zero; every other way out
// returns false, and a noRecord entry marks an outcome for which the row has no record.
bool cPrinterV2::runSingle(const SingleCommand& c, const std::vector<uint8_t>& data) {
    // Kept in a variable because the send and answerFor both need the same frame: the expected
    // answer is looked up from what is sent.
    const std::vector<uint8_t> frame = frameOf(c.command, data);
    // Zeroed, so a status byte that was never filled in reads as 0 and counts as a refusal rather
    // than as acceptance.
    unsigned char reply[kReplyBufferSize] = {};
    const int r = AckExchange::withStatus(qvPrintSendCommand(frame, reply, kReadSize, c.timeoutMs, answerFor(frame)), reply, sizeof reply);
    switch (r) {
    case kSendRefused:
        c.refusedLine.write();
        c.refusedRecord.write();
        return false;
    case kSendNoFrame: c.timeoutRecord.write(); return false;
    case kSendPortFailed: c.portRecord.write(); return false;
    default: break;  // an answer, or the no-support frame, whose data byte is judged as the status
    }
    // Byte 4 is the first data byte, after the four bytes of the frame's head. Any value but 0
    // accepts, so 1 and 2 are treated alike.
    if (reply[4] != 0) return true;
    c.zeroRecord.write();
    return false;
}

// The connect carries 0x02 as its data byte, where the other fixed retried commands below carry
// 0x01.
bool cPrinterV2::qvSetConnect() { return runRetry(kConnect, {0x02}); }
bool cPrinterV2::qvSetPrintAllTime() { return runRetry(kPrintAllTime, {0x01}); }
bool cPrinterV2::qvSetPagePrint() { return runRetry(kPagePrint, {0x01}); }
bool cPrinterV2::qvSetPageTerminal() { return runRetry(kPageTerminal, {0x01}); }
bool cPrinterV2::qvSetPrintTerminal() { return runRetry(kPrintTerminal, {0x01}); }
// The flag chooses only where and how the final failure is reported; the frame sent and the pacing
// are the same either way.
bool cPrinterV2::sendQuickPageEnd(bool failureOnStdout) {
    return runRetry(failureOnStdout ? kPageTerminalQuickStdout : kPageTerminalQuick, {0x01});
}

bool cPrinterV2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, false); }

// Picks the row by where a failure is to be reported and builds the opening line, which names the
// sizes and so cannot stand in a constant row. The range test is left to the overload below, which
// both kinds of call pass through.
bool cPrinterV2::sendPageSize(int height, int width, bool failureOnStdout) {
    return sendPageSize(height, width, failureOnStdout ? kPageHighWidthStdout : kPageHighWidth,
                        "发送页高:" + std::to_string(height) + " 页宽:" + std::to_string(width));
}

bool cPrinterV2::sendPageSize(int height, int width, const RetryCommand& row, const std::string& firstLine) {
    // Both travel in two bytes: a larger page cannot be described to the printer.
    if (height < 0 || height > kMaxPageRows || width < 0 || width > 0xFFFF) {
        // A width of 65536 would need a third byte, so it is refused with record 24 before
        // anything is sent, and the printer keeps the size it had.
        setPrintLastError(false, 24, "page height out of range!");
        return false;
    }
    // The height goes first and the width after it, two bytes each, making four data bytes.
    // Swapping them would describe a turned page.
    std::vector<uint8_t> data = be16(height);
    const std::vector<uint8_t> w = be16(width);
    data.insert(data.end(), w.begin(), w.end());
    // The null pointer means that no caller wants the answer's bytes. The text is passed by
    // address, so it has to live until runRetry returns; the caller's temporary does.
    return runRetry(row, data, nullptr, &firstLine);
}

bool cPrinterV2::qvSetPageHigh(int height) {
    if (height < 0 || height > kMaxPageRows) {
        setPrintLastError(false, 24, "page height out of range!");
        return false;
    }
    // Two data bytes only: the missing width is what sets this frame apart from that of
    // sendPageSize.
    return runRetry(kPageHigh, be16(height));
}

// Asks for the connection information and hands the answer to the caller through reply. The buffer
// belongs to the caller and no size travels with it, so it must have room for the whole answer.
bool cPrinterV2::qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply) {
    // Tested before the arguments, so with a closed port the caller gets record 23 even when the
    // parameter type is wrong too.
    if (!hasOpenPort()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
    // A wrong type is an error of the caller: it is written to the console and leaves the last
    // error as it was. The null test that follows returns false with no text at all.
    if (parameterType != 1 && parameterType != 2) {
        Console::line("parameterType  must be 1 or 2");
        return false;
    }
    if (!reply) return false;
    return runRetry(kHighLevelInfo, {static_cast<uint8_t>(parameterType)}, reply);
}

bool cPrinterV2::qvSetMotorDrive() { return runSingle(kMotorDrive, {0x01}); }
bool cPrinterV2::qvSetAutoPaperDelivery() { return runSingle(kAutoPaper, {0x01}); }
bool cPrinterV2::qvSetCanclePrint() { return runSingle(kCancel, {0x01}); }
bool cPrinterV2::qvSetDiscannnect() { return runSingle(kDisconnect, {0x01}); }
bool cPrinterV2::qvSetPrintTestPage() { return runSingle(kTestPage, {0x01}); }

bool cPrinterV2::qvSetPrintCount(int copies) {
    // Zero copies pass and are sent; only values that do not fit two bytes stop here. This stop
    // leaves a console line and no record, unlike a refusal by the printer, which the row records
    // as 22.
    if (copies < 0 || copies > 0xFFFF) {
        Console::line("print count out of range!");
        return false;
    }
    return runSingle(kPrintCount, be16(copies));
}

bool cPrinterV2::qvSetEncodeKey(std::string key) {
    // An empty key gets past this test and is caught by the length test that follows, so both are
    // needed.
    if (!allHex(key)) {
        Console::line("key must be hex");
        return false;
    }
    // 32 hex digits make the 16 bytes that are sent; the digits themselves never travel as text.
    if (key.size() != 32) {
        Console::line("key must be 16 bit");
        return false;
    }
    return runSingle(kEncodeKey, hexStringToBytes(key));
}

bool cPrinterV2::qvSetSnCode(std::string serialNumber) {
    if (!allHex(serialNumber)) {
        Console::line("sn must be hex");
        return false;
    }
    // Ten hex digits, packed two to a byte, make the five data bytes of the serial number.
    if (serialNumber.size() != 10) {
        Console::line("sn must be 5 bit");
        return false;
    }
    return runSingle(kSnCode, hexStringToBytes(serialNumber));
}

bool cPrinterV2::qvSetModifySenserLimit(uint8_t type, uint8_t first, uint8_t second) {
    if (type != 1 && type != 2) {
        Console::line(std::string("senser limit type must be 1 or 2,error value:") + static_cast<char>(type));
        return false;
    }
    // The type goes first, followed by the two values in the order they were given.
    return runSingle(kSenserLimit, {type, first, second});
}

bool cPrinterV2::qvSetHardwareVersion(std::string version) {
    // The length is tested before version[0] is read, so an empty text is never indexed. "V1.02"
    // has 5 characters and "v12.34" has 6; after the marks are gone they leave "102" and "1234",
    // sent as 01 02 and 12 34.
    const bool shaped = (version.size() == 5 || version.size() == 6) && (version[0] == 'V' || version[0] == 'v') &&
                        version.find('.') != std::string::npos;
    std::string digits = version;
    eraseFirst(digits, 'V');
    eraseFirst(digits, 'v');
    eraseFirst(digits, '.');
    std::vector<uint8_t> bytes;
    if (!shaped || !versionBytes(digits, bytes)) {
        Console::line("Error hardware version format!");
        return false;
    }
    return runSingle(kHardwareVersion, bytes);
}

// Unlike the hardware version, this one takes no leading V: "1.02" is sent as 01 02, but "V1.02"
// keeps its V and fails the hex test. A bad format is recorded as 2 instead of being written to
// the console, so the caller can read it from the last error.
bool cPrinterV2::qvSetUpdateFirmware(std::string version) {
    std::string digits = version;
    eraseFirst(digits, '.');
    std::vector<uint8_t> bytes;
    // The dot is looked for in the untouched text, since digits has already lost it.
    if (version.find('.') == std::string::npos || !versionBytes(digits, bytes)) {
        setPrintLastError(false, 2, "Error hardware version format!");
        return false;
    }
    return runSingle(kUpdateFirmware, bytes);
}

bool cPrinterV2::qvSetWifiSsid(std::string name) {
    if (name.empty()) {
        Console::line("wifi name mustn't be 0 bit");
        return false;
    }
    // The name travels as its raw bytes, with no terminator and no conversion; the frame's own
    // length has to tell where it ends.
    return runSingle(kWifiSsid, std::vector<uint8_t>(name.begin(), name.end()));
}

bool cPrinterV2::qvSetWifiPassword(std::string password) {
    if (password.empty()) {
        Console::line("wifi password mustn't be 0 bit");
        return false;
    }
    return runSingle(kWifiPassword, std::vector<uint8_t>(password.begin(), password.end()));
}

bool cPrinterV2::qvSetPostionTransferMode(int rowIndex, int count, int repeat, std::string rowData) {
    // Zero is accepted for both, so the first row is row 0 and a row may have a count of 0.
    if (rowIndex < 0 || count < 0) {
        Console::line("row and column index must be > 0");
        return false;
    }
    if (repeat < 1) {
        Console::line("send times must be > 1");
        return false;
    }
    if (rowData.empty()) {
        Console::line("printData  mustn't be 0 bit");
        return false;
    }
    // The data are laid out as two bytes of row index, three of count with the highest first, one
    // of repeat, and then the row's bytes. A count of 70000 (0x011170) goes out as 01 11 70.
    std::vector<uint8_t> data = be16(rowIndex);
    data.push_back(static_cast<uint8_t>(count >> 16));
    data.push_back(static_cast<uint8_t>(count >> 8));
    data.push_back(static_cast<uint8_t>(count));
    data.push_back(static_cast<uint8_t>(repeat));
    // The string serves as a byte container: copying by iterators keeps zero bytes inside the row,
    // which handling it as C text would cut off.
    data.insert(data.end(), rowData.begin(), rowData.end());
    return runSingle(kPositionTransfer, data);
}

// The answer is read as a zero-terminated text: the data bytes of an answer frame, else nothing.
bool cPrinterV2::qvSetPhotocellData(std::string* answer) {
    const std::vector<uint8_t> frame = frameOf(0x50, {0x01});
    unsigned char reply[kReplyBufferSize] = {};
    // Goes to the exchange directly because runSingle keeps its reply to itself, and because the
    // first byte here is text: a 0 means an empty answer, not a refusal.
    const int r = qvPrintSendCommand(frame, reply, kReadSize, kPhotocell.timeoutMs, answerFor(frame));
    if (r == kSendRefused || r == kSendPortFailed) {
        Console::line("error:qvSetPhotocellData->qvPrintSendCommand error!");
        return false;
    }
    // What remains here is no frame at all or the no-support frame. Both write the same line, but
    // only the second leaves a record, -3. On each failure path the caller's string stays
    // unchanged.
    if (r != kSendOk) {
        Console::line("error:qvSetPhotocellData printer no response!");
        if (r == kSendNoSupport) setPrintLastError(false, -3, "no support!");
        return false;
    }
    // Byte 3 is the answer's data length. It is capped at the read size less the four bytes of the
    // head, so the text never extends past what could have been read.
    const size_t length = std::min<size_t>(reply[3], kReadSize - 4);
    const char* text = reinterpret_cast<const char*>(reply + 4);
    // strnlen stops at the first zero byte or at the length, so the text needs no terminator: data
    // 41 42 00 43 with length 4 gives "AB". A null answer is allowed; the command is still sent
    // and its success reported.
    if (answer) *answer = std::string(text, strnlen(text, length));
    return true;
}
