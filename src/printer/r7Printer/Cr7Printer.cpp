// The R7: its rows for the first-generation command layer and pipeline, its settings, queries
// and the front-panel update.
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7Printer/R7Commands.h"

#include <string>

#include "platform/Console.h"
#include "unit/log/Log.h"

namespace {

using gen1::Sink;
using platform::Console;

gen1::JobFlags g_r7Flags;

// name, command, tries, pending test, wait after time-out, wait after refusal, logs, busy,
// last-try record and line, port time-out, start line.
const gen1::Params kR7Params = {
    &g_r7Flags,
    {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, "总开始打印超时", "总开始拒绝", "总开始允许", true,
     "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50, "总开始打印"},
    {"qvSetPagePrint", 0x03, 15, true, 500, 500, "页开始打印超时", "页开始打印拒绝", "页开始打印允许", false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50, "页开始打印"},
    {"qvSetPageHigh", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Stdout, "error:qvSetPageHigh printer error!", 15},
    {"qvSetPageTerminal", 0xE3, 25, true, 500, 500, "页结束超时", "页结束拒绝", "页结束允许", false,
     "qvSetPageTerminal timeout!", Sink::Stdout, "error:qvSetPageTerminal printer error!", 15, "页结束"},
    {"qvSetPrintTerminal", 0xF3, 15, true, 500, 500, "主机打印结束超时", "主机打印结束拒绝", "主机打印结束允许", false,
     "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 15, "总结束"},
    "发送页高:", nullptr,
    50,                                            // pause question
    50, 10, 500, 50,                               // 200-row word after a blank run, after a bitmap row
    10, 50, "qvSetPrinterHighLevelInfo timeout!",  // status query
    15, 2, "Error software version format!",       // update start
    2, 1,                                          // row pause: halves, at least 1 ms
    180, 20,                                       // stop looks
    Sink::Stdout, gen1::PageDoneLine::None, true,
    true,                                          // long version texts: the first two bytes
};

// The range of these settings is checked (with the R7's own lines) before the rows run.
const gen1::RetrySetting kDensity = {
    nullptr, 1, 5, nullptr, {-3, "error setPrintDensity scope(1~5)!!"}, nullptr,
    0x21, 50, "收到:", -1,
    {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
    {"设置浓度超时", false}, {"设置浓度不支持", false}, {"设置浓度拒绝，返回忙碌", false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"};

const gen1::RetrySetting kLabelType = {
    nullptr, 6, 6, nullptr, {-3, "error setPrintLabelType scope(6)!!"}, nullptr,
    0x23, 2, "接收:", 0x33,
    {nullptr, true}, {-1, "printer disconnect!"},
    {nullptr, false}, {nullptr, false}, {"设置纸张类型拒绝，返回忙碌", false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"};

// One try; a no-support answer is not taken for an acceptance.
const gen1::SingleSetting kLanguage = {
    "设置语言类型", true, 1, 2, "error language type scope(1.chinese,2.english)!!",
    {-3, "error setPrinterLanguageType scope(1~2)!!"}, 0x26, 2,
    {"error:qvSetAutoLanguageDelivery->qvPrintSendCommand error!", true}, {-1, "qvSetPrintLanguage disconnect!"},
    {-1, "qvSetPrintLanguage timeout!"}, nullptr, nullptr, nullptr, {-1, "qvSetPrintLanguage refuse!"}};

// Getters without an answer-code check or an info line.
const gen1::BasicGetter kDensityGetter = {nullptr, gen1::Gate::None, nullptr, 1, -1, nullptr, nullptr};
const gen1::BasicGetter kLanguageGetter = {nullptr, gen1::Gate::None, nullptr, 6, -1, nullptr, nullptr};

}  // namespace

const gen1::Params& Cr7Printer::r7Params() { return kR7Params; }

Cr7Printer::Cr7Printer() : Ck40Printer(kR7Params) {
    m_densityGetter = &kDensityGetter;
    m_labelTypeSetting = &kLabelType;
    m_densitySetting = &kDensity;
    m_statusBytes = kR7StatusBytes;
    m_longSnFrom = 3.0;
    m_rfidMultiplier = 10;
}

bool Cr7Printer::setPrinterAutoShutDownTime(int time) { return cPrinter::setPrinterAutoShutDownTime(time); }
bool Cr7Printer::setPrintPaper(int paper) { return cPrinter::setPrintPaper(paper); }
bool Cr7Printer::getPrinterAutoShutDownTime(int* time) { return cPrinter::getPrinterAutoShutDownTime(time); }
bool Cr7Printer::getPower(int* level) { return cPrinter::getPower(level); }
bool Cr7Printer::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    return CqvPrinter::drawImage(raster, rows, width);
}
bool Cr7Printer::isSupportRfid() { return cPrinter::isSupportRfid(); }

bool Cr7Printer::setPrinterLanguageType(int language) { return runSingleSetting(kLanguage, language); }

bool Cr7Printer::setPrintDensity(int density) {
    QV_LOG_INFO << "设置打印浓度";
    if (density < kDensity.min || density > kDensity.max) {
        Console::line("density level expected 1-5 but actually is " + std::to_string(density) +
                      ", return no support by SDK");
        QV_LOG_ERROR << "error concentration scope!!";
        setPrintLastError(false, kDensity.rangeRecord.code, kDensity.rangeRecord.text);
        return false;
    }
    return runRetrySetting(*m_densitySetting, density);
}

bool Cr7Printer::setPrintLabelType(int labelType) {
    QV_LOG_INFO << "设置纸张类型";
    if (labelType != kLabelType.min) {
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        Console::line("paper type expected 6 but actually is " + std::to_string(labelType) +
                      ", return no support by SDK");
        return false;
    }
    return runRetrySetting(*m_labelTypeSetting, labelType);
}

bool Cr7Printer::setPrintMode(int mode) {
    QV_LOG_INFO << "设置打印模式";
    if (mode == 2) return true;
    setPrintLastError(false, -3, "error nMode scope(2)!!");
    return false;
}

bool Cr7Printer::getPrintMode(int* mode) { return r7::reportPrintMode(mode); }

bool Cr7Printer::getPrinterLanguageType(int* language) {
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kLanguageGetter, answer)) return false;
    if (language) *language = answer[4];
    return true;
}

bool Cr7Printer::updateFrontpanel(std::string fileName, std::string version, std::string crc) {
    beginFirmwareUpdate();
    return updateFirmwareWithCrc(fileName, crc, [&] { return sendUpdateStart(0xF7, version); });
}
