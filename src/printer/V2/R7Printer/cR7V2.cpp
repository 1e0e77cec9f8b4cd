// The second-generation R7: connection, settings, queries, the update cancel and its own
// commands (0x05 counts, 0x1E blank top, the page size and page end it polls its own way).
#include "src/printer/V2/R7Printer/cR7V2.h"

#include "platform/Console.h"
#include "src/printer/SettingExchange.h"
#include "src/printer/r7Printer/R7Commands.h"
#include "unit/log/Log.h"

namespace {

using RetrySetting = SettingExchange::RetrySetting;
using Rows = SettingExchange::Rows;

constexpr uint8_t kCopyReport = 0xE0;
constexpr int kSerialBytes = 5;


// Only an answer 0x33 counts; any other answer costs a try.
const RetrySetting kLabelType = {
    .startLog = "设置纸张类型",
    .min = 6,
    .max = 6,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "no support by printer!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x23,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {nullptr, true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {"设置纸张类型，打印机返回不支持", false},
    .refuseLog = {"设置纸张类型拒绝，返回忙碌", false},
    .refuse = {-2, "printer command busy!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!",
    .rangeLog = nullptr,
    .logBytes = true,
    .refuseCommand = -1,
    .pendingTest = true,
    .noSupport = {-3, "no support by printer!"},
};

// Mode 1 is the only one sent (2 needs no frame).
const RetrySetting kMode = {
    .startLog = "设置打印模式",
    .min = 1,
    .max = 1,
    .rangeStdoutBefore = "error nMode scope!!",
    .rangeRecord = {-3, "error nMode scope(1~2)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x2C,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"qvSetPrintConcentration printer printer disconnect!", true},
    .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
    .timeoutLog = {"设置打印模式超时", false},
    .noSupportLog = {"设置打印模式不支持", false},
    .refuseLog = {"设置打印模式拒绝", false},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintConcentration printer timeout!",
};

}  // namespace

std::atomic<bool> cR7V2::s_awaitingPages{false};

cR7V2::cR7V2() {
    // The printer's copy reports come unasked: an exchange that meets one keeps it for the wait.
    setUnaskedReportCommand(kCopyReport);
}

cR7V2::~cR7V2() { dropSerial(); }

// The R7's own commands beside the generation's, each judged by its status byte alone. Its
// printer reports a blank page's copies unasked, and after an update's announcement speaks
// unasked (0x90, 0x9A, 0x9D) as every printer of the generation.
const AnswerBook& cR7V2::answerBook() const {
    static const AnswerBook book({AnswerRows::handshake(), AnswerRows::rowWords(), AnswerRows::consumables(),
                                  AnswerRows::printRoad(), generationRows(), AnswerRows::status(kStatusBytes.dataBytes()),
                                  {{.command = 0x05, .accepts = Accepts::open(Usual::Tenth)},  // the job's counts
                                   {.command = 0x1E, .accepts = Accepts::open(Usual::Tenth)},  // the blank top
                                   AnswerRows::setting(0x2C, Accepts::open(Usual::Tenth))}},  // print mode
                                 {0x90, 0x9A, 0x9D, kCopyReport});
    return book;
}

bool cR7V2::connectPrinter(std::string, int comPort) { return connectReadingInfo(comPort); }

bool cR7V2::setPrintDensity(int density) { return SettingExchange::runRetry(*this, Rows::densityAnyByte(), density); }

bool cR7V2::setPrintLabelType(int labelType) {
    if (labelType != kLabelType.min) {
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, -3, "no support by printer!");
        return false;
    }
    return SettingExchange::runRetry(*this, kLabelType, labelType);
}

bool cR7V2::setPrintMode(int mode) {
    if (mode == 2) {
        QV_LOG_INFO << kMode.startLog;
        return true;
    }
    return SettingExchange::runRetry(*this, kMode, mode);
}

bool cR7V2::getPrintMode(int* mode) { return r7::reportPrintMode(mode); }
float cR7V2::getPrinterDpi() { return dpi300(); }
bool cR7V2::cancleUpdateFirmware() { return cancelRunningUpdate(r7::kUpdateNotStoppedText, r7::kNoUpdateText); }

bool cR7V2::getPrinterSn(std::string* text) { return readSerialNumber(text, kSerialBytes, true); }

bool cR7V2::getPrinterHighLevelInfo(std::string* text) {
    return statusReport(kStatusBytes, text);
}

bool cR7V2::sendCount(int printedCount, int remainCount) {
    QV_LOG_INFO << "CR7TPrinter::sendCount printedCount:" << printedCount << ", remainCount: " << remainCount;
    return r7::sendTotals(*this, {printedCount, printedCount + remainCount}, gen1::Sink::Stdout);
}

bool cR7V2::qvSendEmtyRowCount(int rows) { return r7::sendBlankTopCount(*this, rows, gen1::Sink::Stdout); }

bool cR7V2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, true); }

bool cR7V2::qvSetPageTerminal() { return sendQuickPageEnd(true); }
