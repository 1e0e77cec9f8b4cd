/*
 * Sends a one-byte printer setting and turns the printer's answer into true or a last-error
 * record. Both exchanges write the start line, test the value against the row's range, build the
 * frame with settingFrame and hand it to the printer together with the answer rule for that frame.
 * The return code of the exchange is judged first, and the status in reply byte 4 only after it.
 * Rows are only read, so one row can serve several printers.
 */
#include "src/printer/SettingExchange.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

namespace {

// Rows use null for a line they do not want, and streaming a null char pointer is undefined, so
// the test belongs here.
void info(const char* text) {
    if (text) QV_LOG_INFO << text;
}
void error(const char* text) {
    if (text) QV_LOG_ERROR << text;
}
void out(const char* text) {
    if (text) platform::Console::line(text);
}

std::vector<uint8_t> settingFrame(uint8_t command, int value) {
    std::vector<uint8_t> frame;
    const uint16_t word = 0x0100 | command;
    // The value's low byte: a signed setting (-1) goes out as its two's complement (FF).
    const uint8_t data = static_cast<uint8_t>(value);
    cPrinter::buildPacket(frame, &word, &data, 1);
    return frame;
}

}  // namespace

void SettingExchange::LogLine::write() const { errorLevel ? error(text) : info(text); }

bool SettingExchange::runRetry(cPrinter& printer, const RetrySetting& s, int value) {
    info(s.startLog);
    if (value < s.min || value > s.max) {
        error(s.rangeLog);
        out(s.rangeStdoutBefore);
        cPrinter::setPrintLastError(false, s.rangeRecord.code, s.rangeRecord.text);
        out(s.rangeStdoutAfter);
        return false;
    }
    const std::vector<uint8_t> frame = settingFrame(s.command, value);
    const AnswerRule answer = printer.answerFor(frame);
    unsigned char reply[cPrinter::kReplyBufferSize];
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Cleared for each try, so a status left by the last answer cannot be taken for this
        // one's.
        std::memset(reply, 0, sizeof reply);
        // Tested before each try and not just once: an error recorded meanwhile ends the exchange
        // and keeps its own record.
        if (s.pendingTest && LastError::pending()) return false;
        if (s.logBytes) printer.logSentBytes("发送:", frame);
        const int r = printer.qvPrintSendCommand(frame, reply, cPrinter::kRecvBufferSize, s.timeoutMs, answer);
        if (s.logBytes) printer.logReceivedBytes(s.answerPrefix, reply);
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) {
            s.disconnectLog.write();
            cPrinter::setPrintLastError(false, s.disconnect.code, s.disconnect.text);
            return false;
        }
        // Nothing is recorded yet: a missing answer leaves its record only when the fifth try is
        // used up.
        if (r == cPrinter::kSendNoFrame) {
            s.timeoutLog.write();
            continue;
        }
        if (r == cPrinter::kSendNoSupport) {
            s.noSupportLog.write();
            cPrinter::setPrintLastError(false, s.noSupport.code, s.noSupport.text);
            return false;
        }
        if (reply[4] == 1) return true;
        // Any other status, or a 0 under a command the row does not name, falls through to the
        // next try: with refuseCommand 0x32, a 0 in a 0x33 answer is no refusal.
        if (reply[4] == 0 && (s.refuseCommand < 0 || reply[2] == s.refuseCommand)) {
            s.refuseLog.write();
            cPrinter::setPrintLastError(false, s.refuse.code, s.refuse.text);
            return false;
        }
    }
    cPrinter::setPrintLastError(false, s.exhausted.code, s.exhausted.text);
    error(s.exhaustedLog);
    return false;
}

bool SettingExchange::runSingle(cPrinter& printer, const SingleSetting& s, int value) {
    info(s.startLog);
    if (s.ranged && (value < s.min || value > s.max)) {
        out(s.rangeStdout);
        cPrinter::setPrintLastError(false, s.rangeRecord.code, s.rangeRecord.text);
        return false;
    }
    const std::vector<uint8_t> frame = settingFrame(s.command, value);
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    printer.logSentBytes("发送:", frame);
    const int r =
        printer.qvPrintSendCommand(frame, reply, cPrinter::kRecvBufferSize, s.timeoutMs, printer.answerFor(frame));
    printer.logReceivedBytes("收到:", reply);
    switch (r) {
    case cPrinter::kSendRefused:
    case cPrinter::kSendPortFailed:
        cPrinter::setPrintLastError(false, s.disconnect.code, s.disconnect.text);
        s.disconnectLog.write();
        return false;
    case cPrinter::kSendNoFrame:
        error(s.timeoutLog);
        cPrinter::setPrintLastError(false, s.timeout.code, s.timeout.text);
        return false;
    case cPrinter::kSendNoSupport:
        error(s.noSupportLog);
        cPrinter::setPrintLastError(false, -3, "no support!");
        return false;
    default:
        break;
    }
    // Any status but 0 passes here, so a 2 is a success, while runRetry takes only 1.
    if (reply[4] == 0) {
        error(s.refuseLog);
        cPrinter::setPrintLastError(false, s.refuse.code, s.refuse.text);
        return false;
    }
    return true;
}

bool SettingExchange::firmwareAtLeast(bool versionKnown, const std::string& version, double threshold,
                                      const char* text) {
    // strtod takes the leading number, so 2.10 counts as 2.1, and text that starts with no number
    // counts as 0, below any positive threshold.
    if (versionKnown && std::strtod(version.c_str(), nullptr) < threshold) {
        cPrinter::setPrintLastError(false, -3, text);
        return false;
    }
    return true;
}
