// The first-generation command set: the acknowledged control commands, the two row commands
// with their answer at every 200-row mark, the pause question, the status query and the start
// of a firmware update.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/RowCommands.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

constexpr int kWindow = 200;  // rows between two answers of the printer

// A row fills at most one frame (kMaxRowBytes after the row's six head bytes). The pause
// question takes only "go on".
const RowCommands::Limits kRowLimits = {.indexLineMax = CqvPrinter::kMaxRows, .pauseLineMax = -1,
                                        .rowBytesMax = CqvPrinter::kMaxRowBytes, .rangeRecord = false,
                                        .resendWord = false};

constexpr auto frameOf = &CommandFrame::of;

constexpr auto be16 = &CommandFrame::be16;

using gen1::Sink;

}  // namespace

// The class's row as the acknowledged command runs it: an answer's byte 4 is judged whatever its
// length (the no-support frame's data byte too), and results 1 and 4 keep the exchange's record
// (also for the print end, whose tries would only repeat the refusal).
AckExchange::Row gen1::AckCommand::row() const {
    using namespace ack;
    return {.command = command,
            .tries = tries,
            .timeoutMs = timeoutMs,
            .pendingTest = pendingTest,
            .firstLine = infoOrNone(startLog),
            .timeoutLine = infoOrNone(timeoutLog),
            .timeoutPauseMs = timeoutWaitMs,
            .refuseLine = infoOrNone(refuseLog),
            .refusePauseMs = refuseWaitMs,
            .refuseRecord = refusalIsBusy ? rec(9, "printer busy!") : noRecord,
            .allowLine = infoOrNone(allowLog),
            .finalRecord = rec(22, finalText),
            .finalLine = finalSink == gen1::Sink::Log ? error(finalLine) : out(finalLine),
            .abortStatus = tagWithoutEpcStatus ? 0x0D : -1,
            .abortRecord = rec(29, "RFID tag detected but EPC instruction not sent!"),
            .statusNeedsData = false};
}

bool CqvPrinter::runAcknowledged(const AckCommand& c, const std::vector<uint8_t>& data) {
    return AckExchange::run(*this, c.row(), data);
}

namespace {

gen1::JobFlags g_cqvFlags;

const gen1::StopLines kCqvStopLines = {.begin = "stopPrint begin",
                                       .refused = "stopPrint return line 2561",
                                       .done = "stopPrint return line 2577",
                                       .timedOut = "stopPrint return line 2581"};

const gen1::Params kCqvParams = {
    .flags = &g_cqvFlags,
    .printAllTime = {.name = "qvSetPrintAllTime", .command = 0x01, .tries = 5, .pendingTest = true,
                     .timeoutWaitMs = 0, .refuseWaitMs = 0, .timeoutLog = "总开始超时", .refuseLog = "总开始拒绝",
                     .allowLog = "总开始允许", .refusalIsBusy = true, .finalText = "printer command timeout!",
                     .finalSink = Sink::Stdout, .finalLine = "error:qvSetPrintAllTime timeout!", .timeoutMs = 50,
                     .startLog = "总开始"},
    .pagePrint = {.name = "qvSetPagePrint", .command = 0x03, .tries = 15, .pendingTest = true, .timeoutWaitMs = 500,
                  .refuseWaitMs = 500, .timeoutLog = "页开始超时", .refuseLog = "页开始拒绝", .allowLog = "页开始允许",
                  .refusalIsBusy = false, .finalText = "printer command timeout or refuse!", .finalSink = Sink::Log,
                  .finalLine = "error:qvSetPagePrint printer error!", .timeoutMs = 50, .startLog = "页开始"},
    .pageSize = {.name = "qvSetPageHigh", .command = 0x13, .tries = 5, .pendingTest = true, .timeoutWaitMs = 100,
                 .refuseWaitMs = 100, .timeoutLog = nullptr, .refuseLog = nullptr, .allowLog = nullptr,
                 .refusalIsBusy = false, .finalText = "printer command timeout or refuse!", .finalSink = Sink::Stdout,
                 .finalLine = "error:qvSetPageHigh printer error!", .timeoutMs = 50},
    .pageTerminal = {.name = "qvSetPageTerminal", .command = 0xE3, .tries = 10, .pendingTest = true,
                     .timeoutWaitMs = 500, .refuseWaitMs = 500, .timeoutLog = "页结束超时", .refuseLog = "页结束拒绝",
                     .allowLog = "页结束允许", .refusalIsBusy = false, .finalText = "qvSetPageTerminal timeout!",
                     .finalSink = Sink::Log, .finalLine = "qvSetPageTerminal printer timeout!", .timeoutMs = 50,
                     .startLog = "页结束"},
    .printTerminal = {.name = "qvSetPrintTerminal", .command = 0xF3, .tries = 15, .pendingTest = false,
                      .timeoutWaitMs = 500, .refuseWaitMs = 500, .timeoutLog = "总结束超时", .refuseLog = "总结束拒绝",
                      .allowLog = "总结束允许", .refusalIsBusy = false, .finalText = "qvSetPrintTerminal timeout!",
                      .finalSink = Sink::Log, .finalLine = "qvSetPrintTerminal printer timeout!", .timeoutMs = 50,
                      .startLog = "总结束"},
    .pageSizeLog = "页高:",
    .pageWidthLog = nullptr,
    .pauseTimeoutMs = 50,
    .blankWindowTimeoutMs = 100,
    .blankWindowReads = 2,
    .blankWindowReadPauseMs = 0,
    .dataWindowTimeoutMs = 50,
    .statusTries = 5,
    .statusTimeoutMs = 15,
    .statusExhaustedText = nullptr,
    .updateStartTimeoutMs = 50,
    .updateRefuseCode = 2,
    .versionFormatText = "Error hardware version format!",
    .pauseDivisor = 3,
    .pauseMinMs = 3,
    .stopRowsPerStep = 240,
    .stopBaseLooks = 6,
    .jobFailSink = Sink::Stdout,
    .pageDone = gen1::PageDoneLine::None,
    .endJobClearsFirst = false,
    .longVersionTakesFirstBytes = false,
    .dataWindowReads = 2,
    .dataWindowReadPauseMs = 0,
    .stopLines = &kCqvStopLines,
};

}  // namespace

const gen1::Params& CqvPrinter::defaultParams() { return kCqvParams; }

// The print road's and the settings' answers are judged by their status byte; the paper setting counts only its
// 0x8F. The settings are answered + 1 by some printers of the generation and + 0x10 by others:
// both are a setting's own, so another setting's late answer in either code is never taken for
// it. After an update's announcement the printer speaks unasked: ready for the CRC (0x90),
// block requests (0x9A) and its verdict (0x9D).
const AnswerBook& CqvPrinter::answerBook() const {
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::printRoad(),
                                  AnswerRows::status(kStatusBytes.dataBytes()),
                                  {
                                      AnswerRows::setting(0x21, Accepts::open(Usual::Next, Usual::Tenth)),  // density
                                      AnswerRows::setting(0x22, Accepts::open(Usual::Next, Usual::Tenth)),  // speed
                                      AnswerRows::setting(0x23, Accepts::open(Usual::Next, Usual::Tenth)),  // label type
                                      AnswerRows::setting(0x26, Accepts::open(Usual::Next, Usual::Tenth)),  // language
                                      AnswerRows::setting(0x27, Accepts::open(Usual::Next, Usual::Tenth)),  // power-off time
                                      AnswerRows::setting(0x28, Accepts::open(Usual::Next, Usual::Tenth)),  // factory reset
                                      AnswerRows::setting(0x8E, Accepts::named(0x8F)),  // paper
                                  }},
                                 {0x90, 0x9A, 0x9D});
    return book;
}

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

bool CqvPrinter::sendRowFrame(const std::vector<uint8_t>& frame, int end, const RowWindow& window, bool gate) {
    if (gate && RowCommands::errorBreaks()) return false;
    if (!port()) {
        setPrintLastError(false, 23, "printer disconnect!");
        return false;
    }
    if (end % kWindow != 0) return writeCommand(frame, nullptr, 0, 0);
    // Silence is judged as a word that is not "go on": the pause question follows. Reads without
    // a pause between them leave the lock held, so the question follows the window's last row
    // with no other frame between. The copy under way goes on through a stop; only a printer
    // silent through its pause question (which asks after the stop between tries) is left to the
    // stop's print end.
    const RowCommands::BlockEnd block = {
        .looks = {.timeoutMs = window.timeoutMs, .reads = window.reads,
                  .pauseMs = static_cast<uint32_t>(window.pauseMs), .pauseFirst = false, .tailReads = 0,
                  .drainFirst = window.drainFirst},
        .silentAsks = 0,
        .askOnOtherWord = true,
        .askFailLine = "qvSetDataTransferMode-->qvAskAfterPause fail!",
        .failLine = nullptr,
        .logWord = window.consoleError,
        .lookStop = {},
        .askStop = {},
        .stopFirst = false,
        .ask = [this](int row, RowCommands::Hold* hold, int*) { return qvAskAfterPause(row, hold); },
        .printEnd = [this] { return qvSetPrintTerminal(); },
        .afterGoOn = {},
    };
    return RowCommands::blockEnd(*this, frame, end, kRowLimits, block, nullptr);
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
        const int r = qvPrintSendCommand(frame, reply, kReplySize, kReadSize, m_params.statusTimeoutMs, answerFor(frame));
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
    const int r = qvPrintSendCommand(frame, reply, kReadSize, m_params.updateStartTimeoutMs, answerFor(frame));
    if (r == 1 || r == 2 || r == 4) {
        setPrintLastError(false, 6, "qvSetUpdateFirmware timeout!");
        return false;
    }
    // An answer, or the no-support frame, whose data byte is judged as the status.
    if (reply[4] == 0) {
        setPrintLastError(false, m_params.updateRefuseCode, "qvSetUpdateFirmware refuse!");
        return false;
    }
    return true;
}
