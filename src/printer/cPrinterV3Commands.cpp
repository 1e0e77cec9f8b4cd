// The third generation's page commands: print start and end, page start, size and end (one
// table of acknowledged commands), the page status and hardware information that pace the
// sender, and the pause question after a block of rows.
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kReadSize = cPrinter::kRecvBufferSize;

constexpr auto be16 = &CommandFrame::be16;

bool inField(int v) { return v >= 0 && v <= cPrinterV3::kMaxField; }

// A null text writes nothing; Chinese texts go out in GBK.
void info(const char* text) {
    if (text) QV_LOG_INFO << text;
}

}  // namespace

// One acknowledged command: reply byte 4 is 1 (accepted) or 0 (refused).
struct cPrinterV3::PageCommand {
    enum class Sink { Log, InfoLog, Console };
    uint8_t command;
    int tries;
    int timeoutMs;
    int timeoutWaitMs;  // after a try without a complete answer
    int refuseWaitMs;   // after a refusal that is tried again
    const char* startLog;
    const char* timeoutLog;
    const char* refuseLog;
    const char* allowLog;
    bool refusalIsBusy;  // a refusal ends the command with {false, 9, "printer busy!"}
    const char* finalText;  // recorded with code 22 after the last try
    Sink finalSink;
    const char* finalLine;
};

namespace {

using Sink = cPrinterV3::PageCommand::Sink;

// command, tries, time-out, wait after a time-out and after a refusal, logs, busy refusal, the
// last try's record and line.
const struct {
    cPrinterV3::PageCommand printStart, pageStart, pageInfo, pageEnd, printEnd, pageHeightWidth, pageHeight;
} kPage = {
    {0x01, 5, 50, 0, 0, "总开始", "总开始超时", "总开始拒绝", "总开始允许", true, "printer command timeout!",
     Sink::Console, "error:qvSetPrintAllTime timeout!"},
    {0x03, 35, 50, 100, 700, "发送页开始", "接收页开始超时", "接收页开始拒绝", "接收页开始允许", false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!"},
    {0x13, 5, 50, 100, 100, nullptr, nullptr, nullptr, nullptr, false, "printer command timeout or refuse!",
     Sink::Console, "error:setPageInfo printer error!"},
    {0xE3, 10, 50, 500, 100, "页结束", "页结束超时", "页结束拒绝", "页结束允许", false, "qvSetPageTerminal timeout!",
     Sink::Log, "qvSetPageTerminal printer timeout!"},
    {0xF3, 15, 15, 500, 500, "总结束", "总结束超时", "总结束拒绝", "总结束允许", false, "qvSetPrintTerminal timeout!",
     Sink::Log, "qvSetPrintTerminal printer timeout!"},
    {0x13, 5, 50, 100, 100, nullptr, nullptr, nullptr, nullptr, false, "printer command timeout or refuse!",
     Sink::InfoLog, "error:qvSetPageHighWidth printer error!"},
    {0x13, 5, 50, 100, 100, nullptr, nullptr, nullptr, nullptr, false, "printer command timeout or refuse!",
     Sink::Log, "error:qvSetPageHigh printer error!"},
};

}  // namespace

bool cPrinterV3::runPageCommand(const PageCommand& c, const std::vector<uint8_t>& data) {
    info(c.startLog);
    std::vector<uint8_t> frame;
    const uint16_t word = c.command;
    buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    const AnswerCodes answer = answerCodes(frame);
    unsigned char reply[kReplyBufferSize];
    for (int attempt = 0; attempt < c.tries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (LastError::pending()) return false;
        const int r = qvPrintSendCommand(frame, reply, kReadSize, c.timeoutMs, answer);
        if (r == kSendRefused || r == kSendPortFailed) return false;
        if (r == kSendNoFrame) {
            info(c.timeoutLog);
            if (c.timeoutWaitMs) Clock::sleepMs(c.timeoutWaitMs);
            continue;
        }
        // The no-support frame carries the command where the status byte would be (01 for the
        // print start): it is no answer to judge, and costs a try like any unexpected one.
        if (r == kSendNoSupport) continue;
        if (reply[4] == 1) {
            info(c.allowLog);
            return true;
        }
        if (reply[4] == 0) {
            info(c.refuseLog);
            if (c.refusalIsBusy) {
                setPrintLastError(false, 9, "printer busy!");
                return false;
            }
            if (c.refuseWaitMs) Clock::sleepMs(c.refuseWaitMs);
        }
    }
    setPrintLastError(false, 22, c.finalText);
    switch (c.finalSink) {
    case Sink::Log: QV_LOG_ERROR << c.finalLine; break;
    case Sink::InfoLog: QV_LOG_INFO << c.finalLine; break;
    case Sink::Console: Console::line(c.finalLine); break;
    }
    return false;
}

bool cPrinterV3::qvSetPrintAllTime() {
    if (m_jobPageCount < 0) {
        setPrintLastError(false, -3, "page count out of range!");
        return false;
    }
    // The page count travels in two bytes: a longer job still prints, the printer told the
    // count's low 16 bits (as the copy totals of other families go).
    const int sent = m_jobPageCount & kMaxField;
    if (sent != m_jobPageCount) QV_LOG_INFO << "page count " << m_jobPageCount << " sent as " << sent;
    return runPageCommand(kPage.printStart, be16(sent));
}

bool cPrinterV3::qvSetPagePrint() { return runPageCommand(kPage.pageStart, {0x01}); }

bool cPrinterV3::setPageInfo(int height, int width, int copies) {
    QV_LOG_INFO << "setPageInfo height:" << height << " width:" << width << " printCount" << copies;
    if (!inField(height) || !inField(width)) {
        setPrintLastError(false, -3, "page size out of range!");
        return false;
    }
    if (!inField(copies)) {
        setPrintLastError(false, -3, "copies out of range!");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    for (int v : {width, copies}) {
        const auto b = be16(v);
        data.insert(data.end(), b.begin(), b.end());
    }
    return runPageCommand(kPage.pageInfo, data);
}

bool cPrinterV3::qvSetPageHighWidth(int height, int width) {
    QV_LOG_INFO << "发送页高:" << height << " 页宽:" << width;
    if (height < 0 || height > kMaxField || width < 0 || width > kMaxField) {
        Console::line("height and width must be 0~65535");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    const auto w = be16(width);
    data.insert(data.end(), w.begin(), w.end());
    return runPageCommand(kPage.pageHeightWidth, data);
}

bool cPrinterV3::qvSetPageHigh(int height) {
    if (height < 0 || height > kMaxField) {
        Console::line("height must be 0~65535");
        return false;
    }
    return runPageCommand(kPage.pageHeight, be16(height));
}

bool cPrinterV3::qvSetPageTerminal() { return runPageCommand(kPage.pageEnd, {0x01}); }
bool cPrinterV3::qvSetPrintTerminal() { return runPageCommand(kPage.printEnd, {0x01}); }

bool cPrinterV3::getPrinterPageStatus(PageStatus& status) {
    const uint16_t word = 0xA3;
    const uint8_t one = 0x01;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &one, 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        unsigned char reply[kRecvBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, sizeof reply, kReadSize, 50, answerCodes(frame));
        if (r == kSendRefused || r == kSendPortFailed) return false;
        if (r == kSendNoFrame) {
            Clock::sleepMs(1000);
            continue;
        }
        // Only the eight-byte answer is a page status; any other is asked again.
        if (reply[3] == status.size()) {
            std::memcpy(status.data(), reply + 4, status.size());
            return true;
        }
    }
    status.fill(0xFF);
    setPrintLastError(false, 22, "printer command timeout!");
    Console::line("error:getPrinterPageStatus timeout!");
    return false;
}

bool cPrinterV3::getPrinterHardwareInfo(HardwareInfo& hw) {
    const uint16_t word = 0xA5;
    const uint8_t one = 0x01;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &one, 1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, kReadSize, 50, answerCodes(frame));
        switch (r) {
        case kSendOk:
            hw.hwByte0 = reply[4];
            hw.hwByte1 = reply[5];
            hw.pageRowLimit = reply[6] << 8 | reply[7];
            hw.readyThreshold = reply[8] << 8 | reply[9];
            return true;
        case kSendRefused:
        case kSendPortFailed:
            setPrintLastError(false, -1, "getPrinterHardwareInfo printer disconnect!");
            return false;
        case kSendNoSupport:
            setPrintLastError(false, -3, "no support!");
            return false;
        default:
            break;
        }
    }
    setPrintLastError(false, -1, "getPrinterHardwareInfo printer command timeout!");
    QV_LOG_ERROR << "error:getPrinterHardwareInfo timeout error!";
    return false;
}

bool cPrinterV3::qvAskAfterPause(int rowIndex, unsigned char*, int* errorRow) {
    info("200行暂停");
    return RowCommands::pauseQuestion(*this, kRowLimits, rowIndex, 50, errorRow, [this] { return jobEnded(); });
}