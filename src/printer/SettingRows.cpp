// The settings rows of the first generation's command set, which the later generations take
// where their settings behave the same.
#include "src/printer/SettingExchange.h"

#include <climits>

using RetrySetting = SettingExchange::RetrySetting;
using SingleSetting = SettingExchange::SingleSetting;

// Density 3 goes out under 0x21 as the data byte 03. A refusal is recorded -2, while a lost port
// and five unanswered tries share -1 and differ only in text. Fields not set here keep the
// struct's defaults: byte dumps on, a pending error tested, status 0 a refusal whatever the
// answer's command. The row is static, so the reference stays valid after the call.
const SettingExchange::RetrySetting& SettingExchange::Rows::density() {
    static const RetrySetting row = {
        .startLog = "设置打印浓度",
        .min = 1,
        .max = 5,
        .rangeStdoutBefore = "error concentration scope!!",
        .rangeRecord = {-3, "error setPrintDensity scope(1~5)!!"},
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
    return row;
}

// The range line goes to standard output after the record here, where density() writes it before.
// A lost port, a missing answer and no support write no log line, since their texts are null; the
// first and last are still recorded, and a missing answer costs a try.
const SettingExchange::RetrySetting& SettingExchange::Rows::labelType() {
    static const RetrySetting row = {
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
        .refuse = {-1, "printer command refuse!"},
        .exhausted = {-1, "printer command timeout!"},
        .exhaustedLog = "qvSetPaperType printer timeout!"};
    return row;
}

// Apart from the byte dumps, only a lost port and the fifth failed try reach the log. A refusal is
// silent there but still recorded -2, so the record is what tells a caller why the result was
// false.
const SettingExchange::RetrySetting& SettingExchange::Rows::speed() {
    static const RetrySetting row = {
        .startLog = nullptr,
        .min = 1,
        .max = 5,
        .rangeStdoutBefore = "error speed scope!!",
        .rangeRecord = {-3, "error setPrintSpeed scope(1~5)!!"},
        .rangeStdoutAfter = nullptr,
        .command = 0x22,
        .timeoutMs = 2,
        .answerPrefix = "接收:",
        .disconnectLog = {"qvSetPrintSpeed printer disconnect!", true},
        .disconnect = {-1, "printer disconnect!"},
        .timeoutLog = {nullptr, false},
        .noSupportLog = {nullptr, false},
        .refuseLog = {nullptr, false},
        .refuse = {-2, "printer command busy!"},
        .exhausted = {-1, "printer command timeout!"},
        .exhaustedLog = "qvSetPrintSpeed printer timeout!"};
    return row;
}

// Both the lost port and the end of the fifth try have null log texts, so their -1 records, which
// differ only in text, are what tells them apart. A missing answer, no support and a refusal each
// get an info line.
const SettingExchange::RetrySetting& SettingExchange::Rows::paper() {
    static const RetrySetting row = {
        .startLog = "纸张标定",
        .min = 1,
        .max = 5,
        .rangeStdoutBefore = "error setPrintPaper scope!!",
        .rangeRecord = {-3, "error setPrintPaper scope(1~5)!!"},
        .rangeStdoutAfter = nullptr,
        .command = 0x8E,
        .timeoutMs = 50,
        .answerPrefix = "收到:",
        .disconnectLog = {nullptr, true},
        .disconnect = {-1, "printer disconnect!"},
        .timeoutLog = {"纸张标定超时", false},
        .noSupportLog = {"纸张标定不支持", false},
        .refuseLog = {"纸张标定拒绝", false},
        .refuse = {-1, "printer command refuse!"},
        .exhausted = {-1, "printer command timeout!"},
        .exhaustedLog = nullptr};
    return row;
}

// The limit is 4, not 5 as in the rows above, so a 5 stops at the range test and no frame is
// built.
const SettingExchange::RetrySetting& SettingExchange::Rows::powerOff() {
    static const RetrySetting row = {
        .startLog = "设置自动关机时间",
        .min = 1,
        .max = 4,
        .rangeStdoutBefore = "error poweroff time scope(1~4)!!",
        .rangeRecord = {-3, "error poweroff time scope(1~4)!!"},
        .rangeStdoutAfter = nullptr,
        .command = 0x27,
        .timeoutMs = 2,
        .answerPrefix = "收到:",
        .disconnectLog = {"setPrinterAutoShutDownTime printer connect error!", true},
        .disconnect = {-1, "printer connect error!"},
        .timeoutLog = {"设置自动关机时间超时!", true},
        .noSupportLog = {"设置自动关机时间不支持!", true},
        .refuseLog = {"设置自动关机时间拒绝!", true},
        .refuse = {-1, "printer command refuse!"},
        .exhausted = {-1, "printer command timeout!"},
        .exhaustedLog = "setPrinterAutoShutDownTime printer timeout!"};
    return row;
}

// There is one try, so a missing answer is recorded -1 at once, where a retried row would ask
// again. refuse is not set, so the struct's default stands and a refusal is recorded -1 too.
const SettingExchange::SingleSetting& SettingExchange::Rows::language() {
    static const SingleSetting row = {
        .startLog = "设置打印机语言",
        .ranged = true,
        .min = 1,
        .max = 2,
        .rangeStdout = "error language type scope(1.chinese,2.english)!!",
        .rangeRecord = {-3, "error setPrinterLanguageType scope(1~2)!!"},
        .command = 0x26,
        .timeoutMs = 50,
        .disconnectLog = {"qvSetAutoLanguage error!", true},
        .disconnect = {-1, "printer connect error!"},
        .timeout = {-1, "qvSetPrintLanguage timeout!"},
        .timeoutLog = "设置打印机语言超时!",
        .noSupportLog = "设置打印机语言不支持!",
        .refuseLog = "设置打印机语言拒绝!"};
    return row;
}

// With ranged false, min, max and the range texts are never read, yet the value given to runSingle
// still goes out, since settingFrame puts one data byte in each frame. No support writes no log
// line but is still recorded -3.
const SettingExchange::SingleSetting& SettingExchange::Rows::reset() {
    static const SingleSetting row = {
        .startLog = nullptr,
        .ranged = false,
        .min = 0,
        .max = 0,
        .rangeStdout = nullptr,
        .rangeRecord = {0, nullptr},
        .command = 0x28,
        .timeoutMs = 2,
        .disconnectLog = {"qvSetRecovery print connect error!", true},
        .disconnect = {-1, "qvSetRecovery disconnect!"},
        .timeout = {-1, "qvSetRecovery timeout!"},
        .timeoutLog = "qvSetRecovery timeout!",
        .noSupportLog = nullptr,
        .refuseLog = "qvSetRecovery refuse!"};
    return row;
}

// The second generation's label type: a refusal is -2 (its answer, 0x33, is named in the
// printer's book).
const SettingExchange::RetrySetting& SettingExchange::Rows::labelTypeOwnAnswer() {
    // The copy is changed and not labelType()'s own row, so the first generation keeps its -1; a
    // later change to any other field there comes through here as well.
    static const RetrySetting row = [] {
        RetrySetting r = labelType();
        r.refuse = {-2, "printer command refuse!"};
        return r;
    }();
    return row;
}

// The second generation's speed: no firmware gate and no byte dumps, the range on the log, a
// refusal only in the speed answer (0x32), recorded -1.
const SettingExchange::RetrySetting& SettingExchange::Rows::speedOwnRefusal() {
    static const RetrySetting row = [] {
        RetrySetting r = speed();
        // Null here and a text in rangeLog move the range line from standard output to the log.
        r.rangeStdoutBefore = nullptr;
        r.rangeLog = "error speed scope!!";
        r.rangeRecord = {-3, "error setPrintSpeed scope(0~5)!!"};
        r.logBytes = false;
        // A status 0 under another command costs a try, so five of them end in the exhausted
        // record and not in a refusal.
        r.refuseCommand = 0x32;
        r.refuseLog = {"qvSetPrintSpeed printer refuse!", true};
        r.refuse = {-1, "printer command refuse!"};
        return r;
    }();
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::densityAnyByte() {
    // The limits span all of int, so the range test cannot fail and the range record is never
    // made. settingFrame then cuts the value: 300 (0x12C) goes out as 2C.
    static const RetrySetting row = {
        .startLog = "设置打印浓度",
        .min = INT_MIN,
        .max = INT_MAX,
        .rangeStdoutBefore = nullptr,
        .rangeRecord = {-3, "error setPrintDensity scope!!"},
        .rangeStdoutAfter = nullptr,
        .command = 0x21,
        .timeoutMs = 50,
        .answerPrefix = "收到:",
        .disconnectLog = {"qvSetPrintConcentration printer printer disconnect!", true},
        .disconnect = {-1, "qvSetPrintConcentration disconnect!"},
        .timeoutLog = {"设置浓度超时", false},
        .noSupportLog = {"设置浓度，打印机返回不支持", false},
        .refuseLog = {"设置浓度拒绝，返回忙碌", false},
        .refuse = {-2, "printer command busy!"},
        .exhausted = {-1, "printer command timeout!"},
        .exhaustedLog = "qvSetPrintConcentration printer timeout!",
        .rangeLog = nullptr,
        .logBytes = true,
        .refuseCommand = -1,
        .pendingTest = true,
        .noSupport = {-3, "no support by printer!"}};
    return row;
}
