// The R7T: its rows for the first-generation command layer, its settings and queries.
#include "src/printer/r7tPrinter/CR7TPrinter.h"

#include <climits>
#include <string>

#include "src/control/LastError.h"
#include "src/printer/r7Printer/R7Commands.h"
#include "src/printer/r7tPrinter/CopyReports.h"
#include "unit/log/Log.h"

namespace {

using gen1::Sink;

gen1::JobFlags g_r7tFlags;

// name, command, tries, pending test, wait after time-out, wait after refusal, logs, busy,
// last-try record and line, port time-out, start line.
const gen1::Params kR7TParams = [] {
    gen1::Params p = {
        &g_r7tFlags,
        {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, "总开始超时", "总开始拒绝", "总开始允许", true,
         "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50, "总开始"},
        {"qvSetPagePrint", 0x03, 35, true, 100, 100, "接收页开始超时", "接收页开始拒绝", "接收页开始允许", false,
         "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50, "发送页开始"},
        {"qvSetPageHighWidth", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
         "printer command timeout or refuse!", Sink::Stdout, "error:qvSetPageHigh printer error!", 50},
        {"qvSetPageTerminal", 0xE3, 35, true, 100, 100, "页结束超时", "页结束拒绝", "页结束允许", false,
         "qvSetPageTerminal timeout!", Sink::Stdout, "error:qvSetPageTerminal printer error!", 15, "页结束"},
        {"qvSetPrintTerminal", 0xF3, 15, true, 500, 500, "总结束超时", "总结束拒绝", "总结束允许", false,
         "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 15, "总结束"},
        "发送页高:", " 页宽:",
        15,                                          // pause question
        50, 10, 500, 50,                             // 200-row word after a blank run, after a bitmap row
        10, 15, "qvSetPrinterHighLevelInfo timeout!",  // status query
        2, 5, "Error hardware version format!",      // update start
        INT_MAX, 1,                                  // row pause: 1 ms after every record
        240, 6,                                      // (the stop is the printer's own)
        Sink::Log, gen1::PageDoneLine::None, true,
        true,
    };
    p.dataWindowReads = 10;  // a bitmap row's word is waited for as a blank run's
    p.dataWindowReadPauseMs = 500;
    return p;
}();

const gen1::RetrySetting kDensity = {
    "设置打印浓度", INT_MIN, INT_MAX, nullptr, {-3, "error setPrintDensity scope!!"}, nullptr,
    0x21, 50, "收到:", -1,
    {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
    {"设置浓度超时", false}, {"设置浓度，打印机返回不支持", false}, {"设置浓度拒绝，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!",
    nullptr, true, -1, true, {-3, "no support by printer!"}};

const gen1::RetrySetting kLabelType = {
    "设置纸张类型", 6, 6, nullptr, {-3, "no support by printer!"}, nullptr,
    0x23, 2, "接收:", 0x33,
    {nullptr, true}, {-1, "printer disconnect!"},
    {nullptr, false}, {"设置纸张类型，打印机返回不支持", false}, {"设置纸张类型拒绝，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!",
    nullptr, true, 0x33, true, {-3, "no support by printer!"}};

const gen1::RetrySetting kMode = {
    "设置打印模式", 1, 1, nullptr, {-3, "error nMode scope(1~2)!!"}, nullptr,
    0x2C, 50, "收到:", -1,
    {"qvSetPrintMode printer disconnect!", true}, {-1, "qvSetPrintMode disconnect!"},
    {"设置打印模式超时", false}, {"设置打印模式不支持", false}, {"设置打印模式拒绝", false},
    {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPrintMode printer timeout!"};

const gen1::SingleSetting kLanguage = {
    "设置打印机语言", true, 1, 2, "error language type scope(1.chinese,2.english)!!",
    {-3, "error setPrinterLanguageType scope(1~2)!!"}, 0x26, 50,
    {"qvSetAutoLanguage error!", true}, {-1, "printer connect error!"},
    {-1, "qvSetPrintLanguage timeout!"}, "设置打印机语言超时!", "设置打印机语言不支持!", "设置打印机语言拒绝!"};

const gen1::BasicGetter kLanguageGetter = {"获取语言类型", gen1::Gate::None, nullptr, 6, -1, nullptr, nullptr};

}  // namespace

const gen1::Params& CR7TPrinter::r7tParams() { return kR7TParams; }

CR7TPrinter::CR7TPrinter() : Ck40M5QPrinter(kR7TParams) {
    m_statusBytes = kR7StatusBytes;
    m_longSnFrom = 2.0;
    m_rfidMultiplier = 10;
    m_labelTypeSetting = &kLabelType;
    m_densitySetting = &kDensity;
    // The copy reports come unasked: an exchange that meets one keeps it for the listener.
    setUnaskedReportCommand(CopyReports::kReport);
}

CR7TPrinter::~CR7TPrinter() = default;

bool CR7TPrinter::setPrintSpeed(int speed) { return cPrinter::setPrintSpeed(speed); }
bool CR7TPrinter::getPrintSpeed(int* speed) { return cPrinter::getPrintSpeed(speed); }
bool CR7TPrinter::isSupportRfid() { return cPrinter::isSupportRfid(); }
bool CR7TPrinter::setPrinterLanguageType(int language) { return runSingleSetting(kLanguage, language); }
bool CR7TPrinter::setPrintDensity(int density) { return runRetrySetting(kDensity, density); }

bool CR7TPrinter::setPrintLabelType(int labelType) {
    if (labelType != kLabelType.min) {
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, -3, "no support by printer!");
        return false;
    }
    return runRetrySetting(kLabelType, labelType);
}

bool CR7TPrinter::setPrintMode(int mode) {
    if (mode == 2) {
        QV_LOG_INFO << "设置打印模式";
        return true;
    }
    if (mode != 1) {
        QV_LOG_INFO << "设置打印模式";
        QV_LOG_ERROR << "error nMode scope!!";
        setPrintLastError(false, -3, "error nMode scope(1~2)!!");
        return false;
    }
    return runRetrySetting(kMode, mode);
}

bool CR7TPrinter::getPrintMode(int* mode) { return r7::reportPrintMode(mode); }

bool CR7TPrinter::getPrinterLanguageType(int* language) {
    QV_LOG_INFO << kLanguageGetter.log;
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kLanguageGetter, answer)) return false;
    if (language) *language = answer[4];
    return true;
}

bool CR7TPrinter::cancleUpdateFirmware() {
    return cancelRunningUpdate(r7::kUpdateNotStoppedText, r7::kNoUpdateText);
}
