// The first-generation command set: the acknowledged control commands, the two row commands
// with their answer at every 200-row mark, the pause question, the status query and the start
// of a firmware update.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/HexText.h"
#include "src/printer/RowCommands.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kWindow = 200;  // rows between two answers of the printer

// A row fills at most one frame (kMaxRowBytes after the row's six head bytes). The pause
// question takes only "go on".
const RowCommands::Limits kRowLimits = {CqvPrinter::kMaxRows, -1, CqvPrinter::kMaxRowBytes, false, false};

constexpr auto frameOf = &CommandFrame::of;

constexpr auto be16 = &CommandFrame::be16;

using gen1::Sink;

}  // namespace

namespace {

// A null text means nothing is written.
void info(const char* text) {
    if (text) QV_LOG_INFO << text;
}

}  // namespace

bool CqvPrinter::runAcknowledged(const AckCommand& c, const std::vector<uint8_t>& data) {
    info(c.startLog);
    const std::vector<uint8_t> frame = frameOf(c.command, data);
    unsigned char reply[kReplySize];
    for (int attempt = 0; attempt < c.tries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (c.pendingTest && LastError::pending()) return false;
        const int r = qvPrintSendCommand(frame, reply, kReadSize, c.timeoutMs, answerCodes(frame));
        // A refused exchange or an error answer ends the call at once; the record keeps the
        // exchange's reason (also for the print end, whose tries would only repeat the refusal).
        if (r == 1 || r == 4) return false;
        // The no-support answer carries the command byte where a status would be: a command
        // whose byte is 1 would read as accepted.
        if (r == kSendNoSupport) {
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (r == 2) {
            info(c.timeoutLog);
            if (c.timeoutWaitMs) Clock::sleepMs(c.timeoutWaitMs);
            continue;
        }
        if (reply[4] == 1) {
            info(c.allowLog);
            return true;
        }
        if (c.tagWithoutEpcStatus && reply[4] == 0x0D) {
            setPrintLastError(false, 29, "RFID tag detected but EPC instruction not sent!");
            return false;
        }
        if (reply[4] == 0) {
            info(c.refuseLog);
            if (c.refusalIsBusy) {
                setPrintLastError(false, 9, "printer busy!");
                return false;
            }
            Clock::sleepMs(c.refuseWaitMs);
        }
    }
    setPrintLastError(false, 22, c.finalText);
    if (c.finalSink == Sink::Log)
        QV_LOG_ERROR << c.finalLine;
    else
        Console::line(c.finalLine);
    return false;
}

namespace {

gen1::JobFlags g_cqvFlags;

const gen1::StopLines kCqvStopLines = {"stopPrint begin", "stopPrint return line 2561", "stopPrint return line 2577",
                                       "stopPrint return line 2581"};

// name, command, tries, pending test, wait after time-out, wait after refusal, logs, busy,
// last-try record and line, port time-out, start line.
const gen1::Params kCqvParams = {
    &g_cqvFlags,
    {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, "总开始超时", "总开始拒绝", "总开始允许", true,
     "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50, "总开始"},
    {"qvSetPagePrint", 0x03, 15, true, 500, 500, "页开始超时", "页开始拒绝", "页开始允许", false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50, "页开始"},
    {"qvSetPageHigh", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Stdout, "error:qvSetPageHigh printer error!", 50},
    {"qvSetPageTerminal", 0xE3, 10, true, 500, 500, "页结束超时", "页结束拒绝", "页结束允许", false,
     "qvSetPageTerminal timeout!", Sink::Log, "qvSetPageTerminal printer timeout!", 50, "页结束"},
    {"qvSetPrintTerminal", 0xF3, 15, false, 500, 500, "总结束超时", "总结束拒绝", "总结束允许", false,
     "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 50, "总结束"},
    "页高:", nullptr,
    50,             // pause question
    100, 2, 0, 50,  // 200-row word after a blank run, after a bitmap row
    5, 15, nullptr, // status query
    50, 2, "Error hardware version format!",
    3, 3,           // row pause: thirds, at least 3 ms
    240, 6,         // stop looks
    Sink::Stdout, gen1::PageDoneLine::None, false,
    false, 2, 0,    // version texts, bitmap-row word reads
    &kCqvStopLines,
};

}  // namespace

const gen1::Params& CqvPrinter::defaultParams() { return kCqvParams; }

bool CqvPrinter::qvSetPrintAllTime() { return runAcknowledged(m_params.printAllTime, {0x01}); }
bool CqvPrinter::qvSetPagePrint() { return runAcknowledged(m_params.pagePrint, {0x01}); }

bool CqvPrinter::qvSetPageHigh(int height) { return qvSetPageHighWidth(height, m_pageWidth); }

bool CqvPrinter::qvSetPageHighWidth(int height, int width) {
    if (m_params.pageWidthLog)
        QV_LOG_INFO << m_params.pageSizeLog << height << m_params.pageWidthLog << width;
    else
        QV_LOG_INFO << m_params.pageSizeLog << height;
    // The page size travels in two bytes per value; a larger page cannot be described.
    if (height < 0 || height > kMaxRows || (m_params.pageWidthLog && (width < 0 || width > kMaxRows))) {
        setPrintLastError(false, 24, "page height out of range!");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    if (m_params.pageWidthLog) {
        const std::vector<uint8_t> w = be16(width);
        data.insert(data.end(), w.begin(), w.end());
    }
    return runAcknowledged(m_params.pageSize, data);
}

bool CqvPrinter::qvSetPageTerminal() { return runAcknowledged(m_params.pageTerminal, {0x01}); }
bool CqvPrinter::qvSetPrintTerminal() { return runAcknowledged(m_params.printTerminal, {0x01}); }

// The printer's word at the end of a 200-row window: ready, an error, or neither (then ask).
bool CqvPrinter::judgeWindowWord(const std::string& got, int end, bool consoleError, RowCommands::Hold& hold) {
    unsigned char reply[kReplySize] = {};
    // Only a whole pause answer or error word is judged; anything else asks the question.
    ReplyJudge::copyAnswer(reinterpret_cast<const uint8_t*>(got.data()), got.size(), {0xD3}, reply, sizeof reply);
    if (consoleError) QV_LOG_INFO << "200行读取" << toHexString(reinterpret_cast<const uint8_t*>(got.data()), got.size());
    if (reply[2] == 0xDB && hold.owns_lock()) hold.unlock();  // the print end takes its own tries
    if (RowCommands::errorWord(reply, consoleError, [this] { return qvSetPrintTerminal(); })) return false;
    if (reply[2] == 0xD3 && reply[6] == 1) return true;
    if (!qvAskAfterPause(end - 1, &hold)) {
        Console::line("qvSetDataTransferMode-->qvAskAfterPause fail!");
        return false;
    }
    return true;
}

bool CqvPrinter::sendRowFrame(const std::vector<uint8_t>& frame, int end, const RowWindow& window, bool gate) {
    if (gate && RowCommands::errorBreaks()) return false;
    if (!port()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
    if (end % kWindow != 0) return writeCommand(frame, nullptr, 0, 0);
    const RowCommands::WordLooks looks{window.timeoutMs, window.reads, static_cast<uint32_t>(window.pauseMs), false,
                                       0, window.drainFirst};
    RowCommands::Hold hold;
    std::string got;
    // The copy under way goes on through a stop; only a printer silent through its pause question
    // (which asks after the stop between tries) is left to the stop's print end.
    switch (RowCommands::writeAndHear(*this, frame, looks, {}, got, hold)) {
    case RowCommands::Heard::Failed:
    case RowCommands::Heard::Stopped:
        return false;
    default:
        // Reads without a pause between them leave the lock held: the pause question, when the
        // word asks for one, follows the window's last row with no other frame between.
        return judgeWindowWord(got, end, window.consoleError, hold);
    }
}

bool CqvPrinter::qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length) {
    std::vector<uint8_t> frame;
    if (!RowCommands::bitmapRowFrame(kRowLimits, rowIndex, dotCounts, repeat, row, length, frame)) return false;
    return sendRowFrame(frame, rowIndex + repeat, {m_params.dataWindowTimeoutMs, m_params.dataWindowReads,
                                                   m_params.dataWindowReadPauseMs, false, false});
}
bool CqvPrinter::qvSetBlankRow(int rowIndex, int count) {
    std::vector<uint8_t> frame;
    if (!RowCommands::blankRunFrame(kRowLimits, rowIndex, count, frame)) return false;
    return sendRowFrame(frame, rowIndex + count,
                        {m_params.blankWindowTimeoutMs, m_params.blankWindowReads, m_params.blankWindowReadPauseMs, false,
                         true});
}
bool CqvPrinter::qvAskAfterPause(int rowIndex, RowCommands::Hold* hold) {
    QV_LOG_INFO << "200行暂停";
    return RowCommands::pauseQuestion(*this, kRowLimits, rowIndex, m_params.pauseTimeoutMs, nullptr,
                                      [this] { return flags().stopRequested.load(); }, hold);
}
bool CqvPrinter::qvSetPrinterHighLevelInfo(int parameterType, unsigned char* reply) {
    if (!port()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
    if (parameterType != 1 && parameterType != 2) {
        Console::line("parameterType  must be 1 or 2");
        return false;
    }
    const std::vector<uint8_t> frame = frameOf(0xDC, {static_cast<uint8_t>(parameterType)});
    for (int attempt = 0; attempt < m_params.statusTries; ++attempt) {
        std::memset(reply, 0, kReplySize);
        const int r = qvPrintSendCommand(frame, reply, kReplySize, kReadSize, m_params.statusTimeoutMs, answerCodes(frame));
        if (r == 1 || r == 4) {
            QV_LOG_ERROR << "error:qvSetPrinterHighLevelInfo->qvPrintSendCommand error!";
            setPrintLastError(false, -1, "qvSetPrinterHighLevelInfo error!");
            return false;
        }
        if (r == 0 && reply[2] == 0xDD) return true;
    }
    if (m_params.statusExhaustedText) {
        setPrintLastError(false, -1, m_params.statusExhaustedText);
        QV_LOG_ERROR << "error:qvSetPrinterHighLevelInfo timeout!";
    }
    return false;
}

bool CqvPrinter::firmwareVersionBytes(const std::string& version, uint8_t out[2]) {
    const auto dot = version.find('.');
    if (dot == std::string::npos) return false;
    std::string digits = version.substr(0, dot) + version.substr(dot + 1);
    if (digits.empty() || digits.size() > 4) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); }))
        return false;
    digits.insert(0, 4 - digits.size(), '0');
    const unsigned long v = std::stoul(digits, nullptr, 16);
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
    return true;
}

bool CqvPrinter::leadingVersionBytes(const std::string& version, uint8_t out[2]) {
    const auto dot = version.find('.');
    if (dot == std::string::npos) return false;
    std::string digits = version.substr(0, dot) + version.substr(dot + 1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); }))
        return false;
    digits.insert(0, (4 - digits.size() % 4) % 4, '0');
    out[0] = static_cast<uint8_t>(std::stoul(digits.substr(0, 2), nullptr, 16));
    out[1] = static_cast<uint8_t>(std::stoul(digits.substr(2, 2), nullptr, 16));
    return true;
}

bool CqvPrinter::qvSetUpdateFirmware(const std::string& version) { return sendUpdateStart(0xF5, version); }

bool CqvPrinter::sendUpdateStart(uint8_t command, const std::string& version) {
    uint8_t bytes[2];
    // Only two bytes carry the version: a text that does not fit them is refused rather than cut.
    const bool ok = m_params.longVersionTakesFirstBytes ? leadingVersionBytes(version, bytes)
                                                         : firmwareVersionBytes(version, bytes);
    if (!ok) {
        setPrintLastError(false, 2, m_params.versionFormatText);
        return false;
    }
    const std::vector<uint8_t> frame = frameOf(command, {bytes[0], bytes[1]});
    unsigned char reply[kReplySize] = {};
    const int r = qvPrintSendCommand(frame, reply, kReadSize, m_params.updateStartTimeoutMs, answerCodes(frame));
    if (r == 1 || r == 2 || r == 4) {
        setPrintLastError(false, 6, "qvSetUpdateFirmware timeout!");
        return false;
    }
    if (r == kSendNoSupport) {
        setPrintLastError(false, -3, "no support!");
        return false;
    }
    if (reply[4] == 0) {
        setPrintLastError(false, m_params.updateRefuseCode, "qvSetUpdateFirmware refuse!");
        return false;
    }
    return true;
}
