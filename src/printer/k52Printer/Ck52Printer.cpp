// The K52 family (device type 8): its rows for the first-generation command layer, its settings
// and its queries.
#include "src/printer/k52Printer/Ck52Printer.h"

#include <climits>

#include "src/printer/DeviceModelTable.h"
#include "unit/log/Log.h"

namespace {

using gen1::Sink;

gen1::JobFlags g_k52Flags;

// name, command, tries, pending test, wait after time-out, wait after refusal, logs, busy,
// last-try record and line, port time-out, start line.
const gen1::Params kK52Params = {
    &g_k52Flags,
    {"qvSetPrintAllTime", 0x01, 5, true, 0, 0, nullptr, nullptr, nullptr, true,
     "printer command timeout!", Sink::Stdout, "error:qvSetPrintAllTime timeout!", 50},
    {"qvSetPagePrint", 0x03, 35, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPagePrint printer error!", 50},
    {"qvSetPageHighWidth", 0x13, 5, true, 100, 100, nullptr, nullptr, nullptr, false,
     "printer command timeout or refuse!", Sink::Log, "error:qvSetPageHigh printer error!", 50, nullptr, true},
    {"qvSetPageTerminal", 0xE3, 35, true, 100, 100, "页结束超时", "页结束拒绝", "页结束允许", false,
     "qvSetPageTerminal timeout!", Sink::Log, "qvSetPageTerminal printer timeout!", 15, "页结束"},
    {"qvSetPrintTerminal", 0xF3, 15, true, 500, 500, "总结束超时", "总结束拒绝", "总结束允许", false,
     "qvSetPrintTerminal timeout!", Sink::Log, "qvSetPrintTerminal printer timeout!", 15, "总结束"},
    "page height:", " page width:",              // the page size carries height and width
    15,                                          // pause question
    50, 2, 0, 50,                                // 200-row word after a blank run, after a bitmap row
    10, 15, "qvSetPrinterHighLevelInfo timeout!",  // status query
    2, 5, "Error hardware version format!",      // update start: the model family's
    3, 1,                                        // row pause: thirds, at least 1 ms
    240, 6,                                      // stop looks
    Sink::Log, gen1::PageDoneLine::None, true,
    true,                                        // long version texts: the first two bytes
};

// Setting rows: start line; range, range lines and record; command, time-out, answer prefix,
// answer command; disconnect line and record; time-out, no-support and refusal lines; refusal
// record; last-try record and line; range log, byte dumps, refusal command, whether a pending
// error stops the call before the exchange, no-support record.
const gen1::RetrySetting kDensity = {
    "设置浓度", INT_MIN, INT_MAX, nullptr, {0, nullptr}, nullptr,
    0x21, 50, "收到:", -1,
    {nullptr, false}, {-1, "qvSetPrintConcentration disconnect!"},
    {nullptr, false}, {nullptr, false}, {nullptr, false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!",
    nullptr, true, -1, false, {-3, "no support by printer!"}};

const gen1::RetrySetting kLabelType = {
    "设置纸张类型", 1, 5, nullptr, {-3, "no support by printer!"}, nullptr,
    0x23, 2, "接收:", 0x33,
    {nullptr, false}, {-1, "printer disconnect!"},
    {nullptr, false}, {"设置纸张类型，打印机返回不支持", false}, {"设置纸张类型拒绝，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!",
    nullptr, true, -1, false, {-3, "no support by printer!"}};

// Material codes travel in one byte: a value that does not fit is refused, not cut.
const gen1::RetrySetting kMaterial = {
    "设置材质类型", 0, 255, nullptr, {-3, "error setPrintMaterial scope(0~255)!!"}, nullptr,
    0x2D, 2, "接收:", 0x3D,
    {nullptr, false}, {-1, "printer disconnect!"},
    {nullptr, false}, {"设置材质类型，打印机返回不支持", false}, {"设置材质类型，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintMaterial printer timeout!",
    nullptr, true, -1, false, {-3, "no support by printer!"}};

const gen1::RetrySetting kMode = {
    "设置打印模式", 1, 2, "error nMode scope!!", {-3, "error nMode scope(1~2)!!"}, nullptr,
    0x2C, 50, "收到:", 0x3C,
    {"setPrintMode printer disconnect!", true}, {-1, "printer disconnect!"},
    {"设置打印模式超时", false}, {"设置打印模式不支持", false}, {"设置打印模式拒绝", false},
    {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "setPrintMode printer timeout!",
    nullptr, true, -1, false, {-3, "no support!"}};

// Paper 0 is sent: the printer decides whether it knows it.
const gen1::RetrySetting kPaper = {
    "纸张标定", 0, 5, "error setPrintPaper scope!!", {-3, "error setPrintPaper scope(1~5)!!"}, nullptr,
    0x8E, 50, "收到:", 0x8F,
    {"setPrintPaper printer disconnect!", true}, {-1, "printer disconnect!"},
    {"纸张标定超时", false}, {"纸张标定不支持", false}, {"纸张标定拒绝", false}, {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "setPrintPaper printer timeout!"};

const gen1::BasicGetter kModeGetter = {"获取打印模式", gen1::Gate::None, nullptr, 14, 0x4E, nullptr,
                                       "error:get PrintMode!"};

bool knownLabelType(int labelType) { return labelType == 1 || labelType == 2 || labelType == 5; }

}  // namespace

const gen1::Params& Ck52Printer::k52Params() { return kK52Params; }

Ck52Printer::Ck52Printer() : Ck40Printer(kK52Params) {
    m_statusBytes = {14, 19, 20, 21, 22};  // data byte 10 not 0 once the report is ready; 15-18
    m_longSnFrom = 0.0;                    // five serial bytes at every firmware
    m_rfidMultiplier = 10;
    m_dpi300 = true;
    setUnaskedReportCommand(kCopyReport);
}

Ck52Printer::~Ck52Printer() { dropSerial(); }

bool Ck52Printer::setPrintDensity(int density) { return runRetrySetting(kDensity, density); }

bool Ck52Printer::setPrintLabelType(int labelType) {
    if (!knownLabelType(labelType)) {
        QV_LOG_INFO << kLabelType.startLog;
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        return false;
    }
    return runRetrySetting(kLabelType, labelType);
}

bool Ck52Printer::setPrintMode(int mode) { return runRetrySetting(kMode, mode); }
bool Ck52Printer::setPrintMaterial(bool, int material) { return runRetrySetting(kMaterial, material); }
bool Ck52Printer::setPrintPaper(int paper) { return runRetrySetting(kPaper, paper); }
bool Ck52Printer::setPrinterLanguageType(int language) { return CqvPrinter::setPrinterLanguageType(language); }

bool Ck52Printer::getPrintMode(int* mode) {
    QV_LOG_INFO << kModeGetter.log;
    unsigned char answer[kReplySize];
    if (!runBasicGetter(kModeGetter, answer)) return false;
    if (mode) *mode = answer[4];
    return true;
}

bool Ck52Printer::getPrinterLanguageType(int* language) { return CqvPrinter::getPrinterLanguageType(language); }

std::string Ck52Printer::getConnectPrinter() {
    return DeviceModelTable::familyModelName(kDeviceType, m_typeCode);
}

bool Ck52Printer::isSupportRfid() { return cPrinter::isSupportRfid(); }
bool Ck52Printer::getMacAddress(std::string* mac) { return cachedMacAddress(mac); }
bool Ck52Printer::cancleUpdateFirmware() { return cancelFamilyUpdate(); }
