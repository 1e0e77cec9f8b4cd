// The settings a first-generation printer stores: density, label type, speed, paper, power-off
// time (retried exchanges), language and factory reset (one exchange each).
#include <cstdlib>
#include <cstring>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

void info(const char* text) {
    if (text) QV_LOG_INFO << text;
}
void error(const char* text) {
    if (text) QV_LOG_ERROR << text;
}
void out(const char* text) {
    if (text) Console::line(text);
}

void write(const gen1::LogLine& l) { l.errorLevel ? error(l.text) : info(l.text); }

}  // namespace

namespace {

const CqvPrinter::RetrySetting kDensity = {
    "设置打印浓度", 1, 5, "error concentration scope!!", {-3, "error setPrintDensity scope(1~5)!!"}, nullptr,
    0x21, 50, "收到:", -1,
    {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
    {"设置浓度超时", false}, {"设置浓度不支持", false}, {"设置浓度拒绝", false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"};

const CqvPrinter::RetrySetting kLabelType = {
    "设置纸张类型", 1, 5, nullptr, {-3, "error setPrintLabelType scope(1~5)!!"}, "error paper type scope!!",
    0x23, 2, "接收:", -1,
    {nullptr, true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {"设置纸张类型拒绝", false}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"};

const CqvPrinter::RetrySetting kSpeed = {
    nullptr, 1, 5, "error speed scope!!", {-3, "error setPrintSpeed scope(1~5)!!"}, nullptr,
    0x22, 2, "接收:", -1,
    {"qvSetPrintSpeed printer disconnect!", true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {nullptr, false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintSpeed printer timeout!"};

const CqvPrinter::RetrySetting kPaper = {
    "纸张标定", 1, 5, "error setPrintPaper scope!!", {-3, "error setPrintPaper scope(1~5)!!"}, nullptr,
    0x8E, 50, "收到:", 0x8F,
    {nullptr, true}, {-1, "printer disconnect!"},
    {"纸张标定超时", false}, {"纸张标定不支持", false}, {"纸张标定拒绝", false}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, nullptr};

const CqvPrinter::RetrySetting kPowerOff = {
    "设置自动关机时间", 1, 4, "error poweroff time scope(1~4)!!", {-3, "error poweroff time scope(1~4)!!"}, nullptr,
    0x27, 2, "收到:", -1,
    {"setPrinterAutoShutDownTime printer connect error!", true}, {-1, "printer connect error!"},
    {"设置自动关机时间超时!", true}, {"设置自动关机时间不支持!", true}, {"设置自动关机时间拒绝!", true},
    {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "setPrinterAutoShutDownTime printer timeout!"};

const CqvPrinter::SingleSetting kLanguage = {
    "设置打印机语言", true, 1, 2, "error language type scope(1.chinese,2.english)!!",
    {-3, "error setPrinterLanguageType scope(1~2)!!"}, 0x26, 50,
    {"qvSetAutoLanguage error!", true}, {-1, "printer connect error!"},
    {-1, "qvSetPrintLanguage timeout!"}, "设置打印机语言超时!", "设置打印机语言不支持!", "设置打印机语言拒绝!"};

const CqvPrinter::SingleSetting kReset = {
    nullptr, false, 0, 0, nullptr, {0, nullptr}, 0x28, 2,
    {"qvSetRecovery print connect error!", true}, {-1, "qvSetRecovery disconnect!"},
    {-1, "qvSetRecovery timeout!"}, "qvSetRecovery timeout!", nullptr, "qvSetRecovery refuse!"};

}  // namespace

bool CqvPrinter::runRetrySetting(const RetrySetting& s, int value) {
    info(s.startLog);
    if (value < s.min || value > s.max) {
        error(s.rangeLog);
        out(s.rangeStdoutBefore);
        setPrintLastError(false, s.rangeRecord.code, s.rangeRecord.text);
        out(s.rangeStdoutAfter);
        return false;
    }
    std::vector<uint8_t> frame;
    const uint16_t word = 0x0100 | s.command;
    const uint8_t data = static_cast<uint8_t>(value);
    buildPacket(frame, &word, &data, 1);
    unsigned char reply[kReplySize];
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (s.pendingStops && LastError::code() != 0) return false;
        logSentBytes("发送:", frame);
        const int r = qvPrintSendCommand(frame, reply, kReadSize, s.timeoutMs);
        logReceivedBytes(s.answerPrefix, reply);
        if (r == 1 || r == 4) {
            write(s.disconnectLog);
            setPrintLastError(false, s.disconnect.code, s.disconnect.text);
            return false;
        }
        if (r == 2) {
            write(s.timeoutLog);
            continue;
        }
        if (r == 5) {
            write(s.noSupportLog);
            setPrintLastError(false, s.noSupport.code, s.noSupport.text);
            return false;
        }
        if (s.answerCommand >= 0 && reply[2] != s.answerCommand) continue;
        if (reply[4] == 1) return true;
        if (reply[4] == 0 && (s.refuseCommand < 0 || reply[2] == s.refuseCommand)) {
            write(s.refuseLog);
            setPrintLastError(false, s.refuse.code, s.refuse.text);
            return false;
        }
    }
    setPrintLastError(false, s.exhausted.code, s.exhausted.text);
    error(s.exhaustedLog);
    return false;
}

bool CqvPrinter::runSingleSetting(const SingleSetting& s, int value) {
    info(s.startLog);
    if (s.ranged && (value < s.min || value > s.max)) {
        out(s.rangeStdout);
        setPrintLastError(false, s.rangeRecord.code, s.rangeRecord.text);
        return false;
    }
    std::vector<uint8_t> frame;
    const uint16_t word = 0x0100 | s.command;
    const uint8_t data = static_cast<uint8_t>(value);
    buildPacket(frame, &word, &data, 1);
    unsigned char reply[kReplySize] = {};
    logSentBytes("发送:", frame);
    const int r = qvPrintSendCommand(frame, reply, kReadSize, s.timeoutMs);
    logReceivedBytes("收到:", reply);
    switch (r) {
    case 1:
    case 4:
        setPrintLastError(false, s.disconnect.code, s.disconnect.text);
        write(s.disconnectLog);
        return false;
    case 2:
        error(s.timeoutLog);
        setPrintLastError(false, s.timeout.code, s.timeout.text);
        return false;
    case 5:
        error(s.noSupportLog);
        setPrintLastError(false, -3, "no support!");
        return false;
    default:
        break;
    }
    if (reply[4] == 0) {
        error(s.refuseLog);
        setPrintLastError(false, s.refuse.code, s.refuse.text);
        return false;
    }
    return true;
}

// Settings the firmware does not know yet are refused before anything is sent. An unreadable
// version lets the call pass (its failed query has left a pending error that stops it).
bool CqvPrinter::firmwareGate(double threshold, const char* text) {
    std::string version;
    if (getSoftwareVersion(version) && std::strtod(version.c_str(), nullptr) < threshold) {
        setPrintLastError(false, -3, text);
        return false;
    }
    return true;
}

bool CqvPrinter::setPrintDensity(int density) { return runRetrySetting(kDensity, density); }
bool CqvPrinter::setPrintLabelType(int labelType) { return runRetrySetting(kLabelType, labelType); }
bool CqvPrinter::setPrinterAutoShutDownTime(int time) { return runRetrySetting(kPowerOff, time); }

bool CqvPrinter::setPrintSpeed(int speed) {
    if (!firmwareGate(4.01, "softwareVersion v4.01   no support!")) return false;
    return runRetrySetting(kSpeed, speed);
}

bool CqvPrinter::setPrintPaper(int paper) {
    if (!firmwareGate(1.14, "softwareVersion v4.   no support!")) return false;
    return runRetrySetting(kPaper, paper);
}

bool CqvPrinter::setPrinterLanguageType(int language) { return runSingleSetting(kLanguage, language); }
bool CqvPrinter::setPrinterReset() { return runSingleSetting(kReset, 1); }

bool CqvPrinter::setPrintMode(int mode) { return takeModeOne(mode); }
