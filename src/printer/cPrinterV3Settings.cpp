// The third generation's settings and the readers of one-byte values. The setters are rows run by
// SettingExchange: the shared rows where this generation's setting is the first generation's
// (power-off time, language, reset), else its own; the readers ask the basic-information query.
#include "src/printer/SettingExchange.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using RetrySetting = SettingExchange::RetrySetting;
using SingleSetting = SettingExchange::SingleSetting;

// Any signed byte: the printer takes the density as the value's low byte.
const RetrySetting kDensitySetting = {
    .startLog = "设置打印浓度",
    .min = -128,
    .max = 127,
    .rangeStdoutBefore = "error concentration scope!!",
    .rangeRecord = {-3, "error setPrintDensity scope!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x21,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"qvSetPrintConcentration printer printer disconnect!", true},
    .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
    .timeoutLog = {"设置浓度超时", false},
    .noSupportLog = {"设置浓度不支持", false},
    .refuseLog = {"设置浓度拒绝", false},
    .refuse = {-2, "printer command busy!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintConcentration printer timeout!"};

// Counted only in its own answer (0x33, the book's row); the record comes before the console
// line.
const RetrySetting kLabelTypeSetting = {
    .startLog = "设置纸张类型",
    .min = 1,
    .max = 5,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error setPrintLabelType scope(1~5)!!"},
    .rangeStdoutAfter = "error paper type scope!!",
    .command = 0x23,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {nullptr, true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {nullptr, false},
    .refuseLog = {"设置纸张类型拒绝", false},
    .refuse = {-2, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPaperType printer timeout!"};

// Accepted in any answer; a refusal only in the speed answer (0x32). No byte dumps.
const RetrySetting kSpeedSetting = {
    .startLog = nullptr,
    .min = 1,
    .max = 5,
    .rangeStdoutBefore = nullptr,
    .rangeRecord = {-3, "error setPrintSpeed scope(0~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x22,
    .timeoutMs = 2,
    .answerPrefix = "接收:",
    .disconnectLog = {"qvSetPrintSpeed printer disconnect!", true},
    .disconnect = {-1, "printer disconnect!"},
    .timeoutLog = {nullptr, false},
    .noSupportLog = {nullptr, false},
    .refuseLog = {"qvSetPrintSpeed printer refuse!", true},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintSpeed printer timeout!",
    .rangeLog = "error speed scope!!",
    .logBytes = false,
    .refuseCommand = 0x32};

// Six papers, 0 included; counted only in the paper answer (0x8F, the book's row).
const RetrySetting kPaperSetting = {
    .startLog = "纸张标定",
    .min = 0,
    .max = 5,
    .rangeStdoutBefore = "error setPrintPaper scope!!",
    .rangeRecord = {-3, "error setPrintPaper scope(1~5)!!"},
    .rangeStdoutAfter = nullptr,
    .command = 0x8E,
    .timeoutMs = 50,
    .answerPrefix = "收到:",
    .disconnectLog = {"qvSetPrintPaper printer disconnect!", true},
    .disconnect = {-1, "qvSetPrintPaper printer disconnect!"},
    .timeoutLog = {"纸张标定超时", false},
    .noSupportLog = {"纸张标定不支持", false},
    .refuseLog = {"纸张标定拒绝", false},
    .refuse = {-1, "printer command refuse!"},
    .exhausted = {-1, "printer command timeout!"},
    .exhaustedLog = "qvSetPrintPaper printer timeout!"};

using Query = cPrinterV3::BasicQuery;

// The columns are the basic-information type, the answer's code and two failure texts. Where a row
// gives a code it is 0x40 plus the type: 2 gives 0x42 here, 7 gives 0x47 and 10 gives 0x4A below.
// A new row has to keep the pair in step.
const Query kSpeed = {2, 0x42, nullptr, "error:get Speed!"};
const Query kLabelType = {3, 0x43, nullptr, "error:get LabelType!"};
// The one row with a text in both places, and the same one, so the density reports the same words
// for either failure.
const Query kDensity = {1, 0x41, "error:get Density!", "error:get Density!"};
// -1 is outside the range of a byte, so it names no answer code, and both texts are null: unlike
// its neighbours, this row brings no wording of its own for a failure.
const Query kLanguage = {6, -1, nullptr, nullptr};
const Query kPowerOff = {7, 0x47, nullptr, "error:get AutoShutDownTime!"};
const Query kPower = {10, 0x4A, nullptr, "error:get Power!"};

}  // namespace

// A reset takes no argument from the caller, so the exchange gets the fixed value 1.
bool cPrinterV3::setPrinterReset() { return SettingExchange::runSingle(*this, SettingExchange::Rows::reset(), 1); }
// Range, texts and time-outs come from the shared row. An edit there for this generation changes
// the first generation's power-off time too.
bool cPrinterV3::setPrinterAutoShutDownTime(int time) {
    return SettingExchange::runRetry(*this, SettingExchange::Rows::powerOff(), time);
}
bool cPrinterV3::setPrinterLanguageType(int language) {
    return SettingExchange::runSingle(*this, SettingExchange::Rows::language(), language);
}
// 0 and 6 fail with -3. The answer code 0x33 is the command 0x23 + 0x10. A refusal is recorded as
// -2, so a caller can tell it from a time-out or a lost connection, both -1.
bool cPrinterV3::setPrintLabelType(int type) { return SettingExchange::runRetry(*this, kLabelTypeSetting, type); }
// Refusal, disconnect and exhausted tries all carry -1 in this row; only the text tells them
// apart.
bool cPrinterV3::setPrintSpeed(int speed) { return SettingExchange::runRetry(*this, kSpeedSetting, speed); }
// The range is what keeps the low byte unambiguous: -1 goes out as 0xFF and -128 as 0x80. 128
// would also become 0x80, so it is turned away with -3 instead of being sent as -128.
bool cPrinterV3::setPrintDensity(int density) { return SettingExchange::runRetry(*this, kDensitySetting, density); }
// 0 is a valid paper here, unlike for the label type; -1 and 6 fail with -3. The answer code 0x8F
// is the command 0x8E + 1.
bool cPrinterV3::setPrintPaper(int paper) { return SettingExchange::runRetry(*this, kPaperSetting, paper); }

// The one path of the getters below: write the info line, then let askFor run the row's query and
// BasicInfoReader::byte fill the result. The line is streamed without a test, so log must not be
// null.
bool cPrinterV3::readByte(const char* log, const BasicQuery& q, int* out) {
    QV_LOG_INFO << log;
    return BasicInfoReader::byte(out, askFor(q));
}

// The getters hand the byte on without holding it against the setter's range, so a caller should
// not count on 1 to 5 here.
bool cPrinterV3::getPrintSpeed(int* speed) { return readByte("获取速度", kSpeed, speed); }
bool cPrinterV3::getPrintLabelType(int* type) { return readByte("获取纸张类型", kLabelType, type); }
bool cPrinterV3::getPrintDensity(int* density) { return readByte("获取浓度", kDensity, density); }
bool cPrinterV3::getPrinterLanguageType(int* language) { return readByte("获取语言类型", kLanguage, language); }
bool cPrinterV3::getPrinterAutoShutDownTime(int* time) { return readByte("获取自动关机时间", kPowerOff, time); }
bool cPrinterV3::getPower(int* level) { return readByte("获取电量", kPower, level); }
