// The second-generation command set: the single exchange (one try) and the retried exchange
// (tries until the printer accepts), each a table of commands with their texts, waits and
// records; the argument tests come first and send nothing when they fail.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/HexText.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/V2/V2CommandRows.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

using namespace v2rows;

constexpr int kReadSize = cPrinter::kRecvBufferSize;

constexpr auto frameOf = &CommandFrame::of;

constexpr auto be16 = &CommandFrame::be16;

bool allHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

void eraseFirst(std::string& s, char c) {
    const auto at = s.find(c);
    if (at != std::string::npos) s.erase(at, 1);
}

// The two version bytes: the digits left after the marks are removed, as hex digit pairs
// ("102" -> 01 02, "12" -> 12 00). Only two bytes carry it: more than four digits, or a
// character that is no hex digit, cannot be sent as the text says.
bool versionBytes(std::string digits, std::vector<uint8_t>& out) {
    if (digits.empty() || digits.size() > 4 || !allHex(digits)) return false;
    if (digits.size() % 2) digits.insert(0, "0");
    out = hexStringToBytes(digits);
    out.resize(2, 0);
    return true;
}

}  // namespace

void v2rows::Line::write(const std::string& t) const {
    switch (sink) {
    case Sink::None: break;
    case Sink::Info: QV_LOG_INFO << t; break;
    case Sink::Error: QV_LOG_ERROR << t; break;
    case Sink::Stdout: Console::line(t); break;
    }
}

namespace {

using Single = cPrinterV2::SingleCommand;
using Retry = cPrinterV2::RetryCommand;

// command, port time-out, result 1 line and record, result 2, result 4, status 0.
const Single kMotorDrive = {0x24, 2, out("error:qvSetMotorDrive->qvPrintSendCommand error!"), noRecord,
                            rec(22, "qvSetMotorDrive timeout!"), noRecord, noRecord};
const Single kAutoPaper = {0x25, 2, out("error:qvSetAutoPaperDelivery->qvPrintSendCommand error!"), noRecord,
                           rec(22, "qvSetAutoPaperDelivery timeout!"), noRecord, noRecord};
const Single kCancel = {0xDA, 2, out("error:qvSetCanclePrint->qvPrintSendCommand error!"), noRecord,
                        rec(22, "qvSetCanclePrint timeout!"), noRecord, noRecord};
const Single kDisconnect = {0xFE, 2, out("error:qvSetDiscannnect->qvPrintSendCommand error!"), noRecord,
                            rec(22, "qvSetDiscannnect timeout!"), noRecord, noRecord};
const Single kTestPage = {0x80, 2, out("error:qvSetPrintTestPage->qvPrintSendCommand error!"), noRecord,
                          rec(22, "qvSetPrintTestPage timeout!"), noRecord, noRecord};
const Single kEncodeKey = {0x1C, 2, out("error:qvSetEncodeKey->qvPrintSendCommand error!"), noRecord, noRecord,
                           noRecord, noRecord};
const Single kSnCode = {0x2A, 2, out("error:qvSetSnCode->qvPrintSendCommand error!"), noRecord,
                        rec(22, "qvSetSnCode timeout!"), noRecord, noRecord};
const Single kSenserLimit = {0x2B, 2, out("error:qvSetModifySenserLimit->qvPrintSendCommand error!"), noRecord,
                             rec(22, "qvSetModifySenserLimit timeout!"), noRecord, noRecord};
const Single kHardwareVersion = {0x29, 2, out("error:qvSetHardwareVersion->qvPrintSendCommand error!"), noRecord,
                                 rec(22, "qvSetHardwareVersion timeout!"), noRecord,
                                 rec(-1, "printer command refuse!")};
// A refused copy count fails the page: it is recorded, or the page would fail as a success.
const Single kPrintCount = {0x15, 2, out("error:qvSetPrintCount->qvPrintSendCommand error!"), noRecord,
                            rec(22, "printer command timeout or refuse!"), noRecord,
                            rec(22, "printer command timeout or refuse!")};
const Single kWifiSsid = {0xA0, 2, out("error:qvSetWifiSsid->qvPrintSendCommand error!"), noRecord,
                          rec(22, "qvSetWifiSsid timeout!"), noRecord, noRecord};
const Single kWifiPassword = {0xA1, 2, out("error:qvSetWifiPassword->qvPrintSendCommand error!"), noRecord,
                              rec(22, "qvSetWifiPassword timeout!"), noRecord, noRecord};
const Single kPositionTransfer = {0x83, 2, out("error:qvSetPostionTransferMode->qvPrintSendCommand error!"),
                                  noRecord, noRecord, noRecord, noRecord};
const Single kUpdateFirmware = {0xF5, 50, none, rec(6, "qvSetUpdateFirmware timeout!"),
                                rec(6, "qvSetUpdateFirmware timeout!"), rec(6, "qvSetUpdateFirmware timeout!"),
                                rec(5, "qvSetUpdateFirmware refuse!")};
const Single kPhotocell = {0x50, 2, out("error:qvSetPhotocellData->qvPrintSendCommand error!"), noRecord, noRecord,
                           noRecord, noRecord};

const Retry kConnect = {0xC1, 5, 50, false, none, error("error:qvSetConnect->qvSetConnect error!"), noRecord, none, 0,
                        none, 0, noRecord, none, 0xC2, true, true, true, true,
                        rec(22, "printer command timeout or refuse!"), out("error:qvSetConnect->printer status error!")};
const Retry kPrintAllTime = {0x01, 5, 50, true, info("总开始"), none, noRecord, info("总开始超时"), 0,
                             info("总开始拒绝"), 0, rec(9, "printer busy!"), info("总开始允许"), -1, true, false, false,
                             false, rec(22, "printer command timeout!"), out("error:qvSetPrintAllTime timeout!")};
const Retry kPagePrint = {0x03, 35, 50, true, info("发送页开始"), none, noRecord, info("接收页开始超时"), 100,
                          info("接收页开始拒绝"), 700, noRecord, info("接收页开始允许"), -1, true, false, false, false,
                          rec(22, "printer command timeout or refuse!"), error("error:qvSetPagePrint printer error!")};
const Retry kPageHighWidth = {0x13, 5, 50, true, info(""), none, noRecord, none, 100, none, 100, noRecord, none, -1,
                              true, false, false, false, rec(22, "printer command timeout or refuse!"),
                              info("error:qvSetPageHighWidth printer error!")};
const Retry kPageHighWidthStdout = {0x13, 5, 50, true, info(""), none, noRecord, none, 100, none, 100, noRecord, none,
                                    -1, true, false, false, false, rec(22, "printer command timeout or refuse!"),
                                    out("error:qvSetPageHigh printer error!")};
const Retry kPageHigh = {0x13, 5, 50, true, none, none, noRecord, none, 100, none, 100, noRecord, none, -1, true,
                         false, false, false, rec(22, "printer command timeout or refuse!"),
                         error("error:qvSetPageHigh printer error!")};
const Retry kPageTerminal = {0xE3, 10, 50, true, info("页结束"), none, noRecord, info("页结束超时"), 500,
                             info("页结束拒绝"), 500, noRecord, info("页结束允许"), -1, true, false, false, false,
                             rec(22, "qvSetPageTerminal timeout!"), error("qvSetPageTerminal printer timeout!")};
// The page end of the models that poll it quickly (35 tries, 15 ms, 100 ms pauses).
const Retry kPageTerminalQuick = {0xE3, 35, 15, true, info("页结束"), none, noRecord, info("页结束超时"), 100,
                                  info("页结束拒绝"), 100, noRecord, info("页结束允许"), -1, true, false, false, false,
                                  rec(22, "qvSetPageTerminal timeout!"), error("qvSetPageTerminal printer timeout!")};
const Retry kPageTerminalQuickStdout = {0xE3, 35, 15, true, info("页结束"), none, noRecord, info("页结束超时"), 100,
                                        info("页结束拒绝"), 100, noRecord, info("页结束允许"), -1, true, false, false,
                                        false, rec(22, "qvSetPageTerminal timeout!"),
                                        out("error:qvSetPageTerminal printer error!")};
const Retry kPrintTerminal = {0xF3, 15, 15, true, info("总结束"), none, noRecord, info("总结束超时"), 500,
                              info("总结束拒绝"), 500, noRecord, info("总结束允许"), -1, true, false, false, false,
                              rec(22, "qvSetPrintTerminal timeout!"), error("qvSetPrintTerminal printer timeout!")};
const Retry kHighLevelInfo = {0xDC, 10, 15, false, none,
                              error("error:qvSetPrinterHighLevelInfo->qvPrintSendCommand error!"),
                              rec(-1, "qvSetPrinterHighLevelInfo error!"), none, 0, none, 0, noRecord, none, 0xDD,
                              false, false, false, false, rec(-1, "qvSetPrinterHighLevelInfo timeout!"),
                              error("error:qvSetPrinterHighLevelInfo timeout!")};

// The status byte is the answer's first data byte: a frame cut short, or one without data,
// has none, and the byte at its place would be the check byte or the tail.
int withStatus(int result, const unsigned char* reply, size_t capacity) {
    if (result != cPrinter::kSendOk || !ReplyJudge::answerData(reply, capacity).empty())
        return result;
    QV_LOG_ERROR << "answer without a status byte";
    return cPrinter::kSendNoFrame;
}

}  // namespace

bool cPrinterV2::runSingle(const SingleCommand& c, const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> frame = frameOf(c.command, data);
    unsigned char reply[kReplyBufferSize] = {};
    const int r = withStatus(qvPrintSendCommand(frame, reply, kReadSize, c.timeoutMs, answerCodes(frame)), reply, sizeof reply);
    switch (r) {
    case kSendRefused:
        c.refusedLine.write();
        c.refusedRecord.write();
        return false;
    case kSendNoFrame: c.timeoutRecord.write(); return false;
    case kSendPortFailed: c.portRecord.write(); return false;
    case kSendNoSupport:
        // The no-support frame carries the command where the status byte would be.
        setPrintLastError(false, -3, "no support!");
        return false;
    default: break;
    }
    if (reply[4] != 0) return true;
    c.zeroRecord.write();
    return false;
}

bool cPrinterV2::runRetry(const RetryCommand& c, const std::vector<uint8_t>& data, unsigned char* callerReply,
                          const std::string* firstLine) {
    if (firstLine)
        c.firstLine.write(*firstLine);
    else if (c.firstLine.text)
        c.firstLine.write();
    std::vector<uint8_t> frame = frameOf(c.command, data);
    if (c.command == 0xC1) frame.insert(frame.begin(), 0x03);  // the wake byte before the handshake
    const AnswerCodes answer =
        c.answerCommand >= 0 ? AnswerCodes{static_cast<uint8_t>(c.answerCommand)} : answerCodes(frame);
    unsigned char own[kReplyBufferSize];
    unsigned char* reply = callerReply ? callerReply : own;
    for (int attempt = 0; attempt < c.tries; ++attempt) {
        if (!callerReply) std::memset(own, 0, sizeof own);
        if (c.pendingTest && LastError::pending()) return false;
        const int r =
            withStatus(qvPrintSendCommand(frame, reply, kReplyBufferSize, kReadSize, c.timeoutMs, answer), reply, kReplyBufferSize);
        if (r == kSendRefused || r == kSendPortFailed) {
            c.failLine.write();
            c.failRecord.write();
            return false;
        }
        if (r == kSendNoFrame) {
            c.timeoutLine.write();
            if (c.timeoutPauseMs) Clock::sleepMs(c.timeoutPauseMs);
            continue;
        }
        if (r == kSendNoSupport) {
            if (c.noSupportRetries) continue;
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (c.answerCommand >= 0 && reply[2] != c.answerCommand) continue;
        const uint8_t status = reply[4];
        if (c.abortStatus >= 0 && status == c.abortStatus) {
            c.abortRecord.write();
            return false;
        }
        if (!c.statusTest || status == 1 || (c.acceptTwo && status == 2)) {
            c.allowLine.write();
            if (c.successRecord) setPrintLastError(true, 0, "no error!");
            return true;
        }
        if (status == 0 && c.refuseLine.sink != Sink::None) {
            c.refuseLine.write();
            if (c.refuseRecord.any()) {
                c.refuseRecord.write();
                return false;
            }
            if (c.refusePauseMs) Clock::sleepMs(c.refusePauseMs);
        } else if (status == 0 && c.refusePauseMs) {
            Clock::sleepMs(c.refusePauseMs);
        }
    }
    c.finalRecord.write();
    c.finalLine.write();
    return false;
}

bool cPrinterV2::qvSetConnect() { return runRetry(kConnect, {0x02}); }
bool cPrinterV2::qvSetPrintAllTime() { return runRetry(kPrintAllTime, {0x01}); }
bool cPrinterV2::qvSetPagePrint() { return runRetry(kPagePrint, {0x01}); }
bool cPrinterV2::qvSetPageTerminal() { return runRetry(kPageTerminal, {0x01}); }
bool cPrinterV2::qvSetPrintTerminal() { return runRetry(kPrintTerminal, {0x01}); }
bool cPrinterV2::sendQuickPageEnd(bool failureOnStdout) {
    return runRetry(failureOnStdout ? kPageTerminalQuickStdout : kPageTerminalQuick, {0x01});
}

bool cPrinterV2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, false); }

bool cPrinterV2::sendPageSize(int height, int width, bool failureOnStdout) {
    return sendPageSize(height, width, failureOnStdout ? kPageHighWidthStdout : kPageHighWidth,
                        "发送页高:" + std::to_string(height) + " 页宽:" + std::to_string(width));
}

bool cPrinterV2::sendPageSize(int height, int width, const RetryCommand& row, const std::string& firstLine) {
    // Both travel in two bytes: a larger page cannot be described to the printer.
    if (height < 0 || height > kMaxPageRows || width < 0 || width > 0xFFFF) {
        setPrintLastError(false, 24, "page height out of range!");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    const std::vector<uint8_t> w = be16(width);
    data.insert(data.end(), w.begin(), w.end());
    return runRetry(row, data, nullptr, &firstLine);
}

bool cPrinterV2::qvSetPageHigh(int height) {
    if (height < 0 || height > kMaxPageRows) {
        setPrintLastError(false, 24, "page height out of range!");
        return false;
    }
    return runRetry(kPageHigh, be16(height));
}

bool cPrinterV2::qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply) {
    if (!hasOpenPort()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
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
    if (copies < 0 || copies > 0xFFFF) {
        Console::line("print count out of range!");
        return false;
    }
    return runSingle(kPrintCount, be16(copies));
}

bool cPrinterV2::qvSetEncodeKey(std::string key) {
    if (!allHex(key)) {
        Console::line("key must be hex");
        return false;
    }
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
    return runSingle(kSenserLimit, {type, first, second});
}

bool cPrinterV2::qvSetHardwareVersion(std::string version) {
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

bool cPrinterV2::qvSetUpdateFirmware(std::string version) {
    std::string digits = version;
    eraseFirst(digits, '.');
    std::vector<uint8_t> bytes;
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
    std::vector<uint8_t> data = be16(rowIndex);
    data.push_back(static_cast<uint8_t>(count >> 16));
    data.push_back(static_cast<uint8_t>(count >> 8));
    data.push_back(static_cast<uint8_t>(count));
    data.push_back(static_cast<uint8_t>(repeat));
    data.insert(data.end(), rowData.begin(), rowData.end());
    return runSingle(kPositionTransfer, data);
}

// The answer is read as a zero-terminated text: the data bytes of an answer frame, else nothing.
bool cPrinterV2::qvSetPhotocellData(std::string* answer) {
    const std::vector<uint8_t> frame = frameOf(0x50, {0x01});
    unsigned char reply[kReplyBufferSize] = {};
    const int r = qvPrintSendCommand(frame, reply, kReadSize, kPhotocell.timeoutMs, answerCodes(frame));
    if (r == kSendRefused || r == kSendPortFailed) {
        Console::line("error:qvSetPhotocellData->qvPrintSendCommand error!");
        return false;
    }
    if (r != kSendOk) {
        Console::line("error:qvSetPhotocellData printer no response!");
        if (r == kSendNoSupport) setPrintLastError(false, -3, "no support!");
        return false;
    }
    const size_t length = std::min<size_t>(reply[3], kReadSize - 4);
    const char* text = reinterpret_cast<const char*>(reply + 4);
    if (answer) *answer = std::string(text, strnlen(text, length));
    return true;
}
