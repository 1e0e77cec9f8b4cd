// The K40M5Q: its rows for the first-generation command layer and pipeline, the speed, and the
// MAC address.
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"

#include "unit/log/Log.h"

namespace {

using gen1::Sink;

gen1::JobFlags g_m5qFlags;

// Constant-initialised: the R7T's rows are made from these while the program starts.
constinit const gen1::Params kM5QParams = {
    &g_m5qFlags,
    {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, "总开始超时", "总开始拒绝", "总开始允许", true,
     "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50, "总开始"},
    {"qvSetPagePrint", 0x03, 35, true, 100, 700, "接收页开始超时", "接收页开始拒绝", "接收页开始允许", false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50, "发送页开始"},
    {"qvSetPageHighWidth", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Stdout, "error:qvSetPageHigh printer error!", 50},
    {"qvSetPageTerminal", 0xE3, 35, true, 100, 100, "页结束超时", "页结束拒绝", "页结束允许", false,
     "qvSetPageTerminal timeout!", Sink::Stdout, "error:qvSetPageTerminal printer error!", 15, "页结束"},
    {"qvSetPrintTerminal", 0xF3, 15, true, 500, 500, "总结束超时", "总结束拒绝", "总结束允许", false,
     "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 15, "总结束"},
    "发送页高:", " 页宽:",
    15,
    50, 2, 0, 50,
    10, 15, "qvSetPrinterHighLevelInfo timeout!",
    2, 5, "Error hardware version format!",
    3, 3,  // row pause: thirds, at least 3 ms
    240, 6,
    Sink::Log, gen1::PageDoneLine::M5QError, true,
    true,
};

const gen1::RetrySetting kSpeed = {
    nullptr, 1, 5, nullptr, {-3, "error setPrintSpeed scope(0~5)!!"}, nullptr,
    0x22, 2, "接收:", 0x32,
    {"qvSetPrintSpeed printer disconnect!", true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {"qvSetPrintSpeed printer refuse!", true}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPrintSpeed printer timeout!",
    "error speed scope!!", false, 0x32};

const gen1::RetrySetting kLabelType = {
    "设置纸张类型", 1, 5, "error paper type scope!!", {-3, "error setPrintLabelType scope(1~5)!!"}, nullptr,
    0x23, 2, "接收:", 0x33,
    {nullptr, true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {"设置纸张类型拒绝", false}, {-2, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"};

const gen1::RetrySetting kPaper = {
    "纸张标定", 0, 5, "error setPrintPaper scope!!", {-3, "error setPrintPaper scope(1~5)!!"}, nullptr,
    0x8E, 50, "收到:", 0x8F,
    {"setPrintPaper printer disconnect!", true}, {-1, "setPrintPaper printer disconnect!"},
    {"纸张标定超时", false}, {"纸张标定不支持", false}, {"纸张标定拒绝", false}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "setPrintPaper printer timeout!"};

const gen1::BasicGetter kSpeedGetter = {nullptr, gen1::Gate::None, nullptr, 2, 0x42, nullptr, "error:get Speed!"};

}  // namespace

const gen1::Params& Ck40M5QPrinter::m5qParams() { return kM5QParams; }

Ck40M5QPrinter::Ck40M5QPrinter() : Ck40M5QPrinter(kM5QParams) {}

Ck40M5QPrinter::Ck40M5QPrinter(const gen1::Params& params) : Ck40Printer(params) {
    m_longSnFrom = 2.0;
    m_labelTypeSetting = &kLabelType;
    m_paperSetting = &kPaper;
}

bool Ck40M5QPrinter::getPrintLabelType(int* labelType) { return readLabelType(labelType); }
bool Ck40M5QPrinter::setPrintSpeed(int speed) { return runRetrySetting(kSpeed, speed); }

bool Ck40M5QPrinter::getPrintSpeed(int* speed) {
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kSpeedGetter, answer)) return false;
    if (speed) *speed = answer[4];
    return true;
}

bool Ck40M5QPrinter::getMacAddress(std::string* text) { return cachedMacAddress(text); }

bool Ck40M5QPrinter::cancleUpdateFirmware() { return cancelFamilyUpdate(); }
