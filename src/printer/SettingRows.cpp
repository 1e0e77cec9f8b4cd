// The settings rows of the first generation's command set, which later generations take where
// their settings behave the same.
#include "src/printer/SettingExchange.h"

using RetrySetting = SettingExchange::RetrySetting;
using SingleSetting = SettingExchange::SingleSetting;

const SettingExchange::RetrySetting& SettingExchange::Rows::density() {
    static const RetrySetting row = {
        "设置打印浓度", 1, 5, "error concentration scope!!", {-3, "error setPrintDensity scope(1~5)!!"}, nullptr,
        0x21, 50, "收到:", -1,
        {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
        {"设置浓度超时", false}, {"设置浓度不支持", false}, {"设置浓度拒绝", false}, {-2, "printer command busy!"},
        {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"};
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::labelType() {
    static const RetrySetting row = {
        "设置纸张类型", 1, 5, nullptr, {-3, "error setPrintLabelType scope(1~5)!!"}, "error paper type scope!!",
        0x23, 2, "接收:", -1,
        {nullptr, true}, {-1, "printer disconnect!"},
        {nullptr, false}, {nullptr, false}, {"设置纸张类型拒绝", false}, {-1, "printer command refuse!"},
        {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"};
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::speed() {
    static const RetrySetting row = {
        nullptr, 1, 5, "error speed scope!!", {-3, "error setPrintSpeed scope(1~5)!!"}, nullptr,
        0x22, 2, "接收:", -1,
        {"qvSetPrintSpeed printer disconnect!", true}, {-1, "printer disconnect!"},
        {nullptr, false}, {nullptr, false}, {nullptr, false}, {-2, "printer command busy!"},
        {-1, "printer command timeout!"}, "qvSetPrintSpeed printer timeout!"};
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::paper() {
    static const RetrySetting row = {
        "纸张标定", 1, 5, "error setPrintPaper scope!!", {-3, "error setPrintPaper scope(1~5)!!"}, nullptr,
        0x8E, 50, "收到:", 0x8F,
        {nullptr, true}, {-1, "printer disconnect!"},
        {"纸张标定超时", false}, {"纸张标定不支持", false}, {"纸张标定拒绝", false}, {-1, "printer command refuse!"},
        {-1, "printer command timeout!"}, nullptr};
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::powerOff() {
    static const RetrySetting row = {
        "设置自动关机时间", 1, 4, "error poweroff time scope(1~4)!!", {-3, "error poweroff time scope(1~4)!!"}, nullptr,
        0x27, 2, "收到:", -1,
        {"setPrinterAutoShutDownTime printer connect error!", true}, {-1, "printer connect error!"},
        {"设置自动关机时间超时!", true}, {"设置自动关机时间不支持!", true}, {"设置自动关机时间拒绝!", true},
        {-1, "printer command refuse!"},
        {-1, "printer command timeout!"}, "setPrinterAutoShutDownTime printer timeout!"};
    return row;
}

const SettingExchange::SingleSetting& SettingExchange::Rows::language() {
    static const SingleSetting row = {
        "设置打印机语言", true, 1, 2, "error language type scope(1.chinese,2.english)!!",
        {-3, "error setPrinterLanguageType scope(1~2)!!"}, 0x26, 50,
        {"qvSetAutoLanguage error!", true}, {-1, "printer connect error!"},
        {-1, "qvSetPrintLanguage timeout!"}, "设置打印机语言超时!", "设置打印机语言不支持!", "设置打印机语言拒绝!"};
    return row;
}

const SettingExchange::SingleSetting& SettingExchange::Rows::reset() {
    static const SingleSetting row = {
        nullptr, false, 0, 0, nullptr, {0, nullptr}, 0x28, 2,
        {"qvSetRecovery print connect error!", true}, {-1, "qvSetRecovery disconnect!"},
        {-1, "qvSetRecovery timeout!"}, "qvSetRecovery timeout!", nullptr, "qvSetRecovery refuse!"};
    return row;
}


const SettingExchange::RetrySetting& SettingExchange::Rows::labelTypeOwnAnswer() {
    static const RetrySetting row = [] {
        RetrySetting r = labelType();
        r.answerCommand = 0x33;
        r.refuse = {-2, "printer command refuse!"};
        return r;
    }();
    return row;
}

const SettingExchange::RetrySetting& SettingExchange::Rows::speedOwnRefusal() {
    static const RetrySetting row = [] {
        RetrySetting r = speed();
        r.rangeStdoutBefore = nullptr;
        r.rangeLog = "error speed scope!!";
        r.rangeRecord = {-3, "error setPrintSpeed scope(0~5)!!"};
        r.logBytes = false;
        r.refuseCommand = 0x32;
        r.refuseLog = {"qvSetPrintSpeed printer refuse!", true};
        r.refuse = {-1, "printer command refuse!"};
        return r;
    }();
    return row;
}
