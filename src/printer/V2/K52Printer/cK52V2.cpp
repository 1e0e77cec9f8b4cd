// The K52 family on the second generation: its connection, settings and queries.
#include "src/printer/V2/K52Printer/cK52V2.h"

#include <cstring>

#include "src/printer/DeviceModelTable.h"
#include "src/printer/SettingExchange.h"
#include "unit/log/Log.h"

namespace {

using RetrySetting = SettingExchange::RetrySetting;

constexpr int kDeviceType = 8;
constexpr int kDensityType = 1;
constexpr int kModeType = 14;

// The family's settings: no pending-error test of their own (the exchange refuses and the row's
// disconnect record replaces the pending one), no byte dumps, and the printer's no-support
// answer recorded as "no support by printer!" unless the row says otherwise. Start line; range,
// its lines and record; command, time-out, answer prefix, answer command; disconnect line and
// record; time-out, no-support and refusal lines; refusal record; last-try record and line.
RetrySetting familyRow(RetrySetting r, SettingExchange::Record noSupport = {-3, "no support by printer!"}) {
    r.logBytes = false;
    r.pendingTest = false;
    r.noSupport = noSupport;
    return r;
}

const RetrySetting kDensity = familyRow({
    "设置浓度", 1, 15, "error concentration scope!!", {-3, "error setPrintDensity scope(1~15)!!"}, nullptr,
    0x21, 50, nullptr, -1,
    {nullptr, false}, {-1, "qvSetPrintConcentration disconnect!"},
    {nullptr, false}, {nullptr, false}, {nullptr, false}, {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"});

// Label types are tested before the row runs (1, 2 and 5 only).
const RetrySetting kLabelType = familyRow({
    "设置纸张类型", 1, 5, nullptr, {-3, "no support by printer!"}, nullptr,
    0x23, 2, nullptr, 0x33,
    {nullptr, false}, {-1, "printer disconnect!"},
    {nullptr, false}, {"设置纸张类型，打印机返回不支持", false}, {"设置纸张类型拒绝，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPaperType printer timeout!"});

// The material travels in one byte: a code that does not fit is refused, not cut.
const RetrySetting kMaterial = familyRow({
    "设置材质类型", 0, 255, nullptr, {-3, "error setPrintMaterial scope(0~255)!!"}, nullptr,
    0x2D, 2, nullptr, 0x3D,
    {nullptr, false}, {-1, "printer disconnect!"},
    {nullptr, false}, {"设置材质类型，打印机返回不支持", false}, {"设置材质类型，返回忙碌", false},
    {-2, "printer command busy!"},
    {-1, "printer command timeout!"}, "qvSetPrintMaterial printer timeout!"});

const RetrySetting kMode = familyRow({
    "设置打印模式", 1, 2, "error nMode scope!!", {-3, "error nMode scope(1~2)!!"}, nullptr,
    0x2C, 50, nullptr, -1,
    {"qvSetPrintConcentration printer printer disconnect!", true}, {-1, "qvSetPrintConcentration disconnect!"},
    {"设置打印模式超时", false}, {"设置打印模式不支持", false}, {"设置打印模式拒绝", false},
    {-1, "printer command refuse!"},
    {-1, "printer command timeout!"}, "qvSetPrintConcentration printer timeout!"}, {-3, "no support!"});

bool knownLabelType(int labelType) { return labelType == 1 || labelType == 2 || labelType == 5; }

}  // namespace

cK52V2::cK52V2() = default;

cK52V2::~cK52V2() { dropSerial(); }

bool cK52V2::connectPrinter(std::string, int comPort) { return connectReadingInfo(comPort); }

bool cK52V2::setPrintDensity(int density) { return SettingExchange::runRetry(*this, kDensity, density); }

bool cK52V2::setPrintLabelType(int labelType) {
    if (!knownLabelType(labelType)) {
        QV_LOG_INFO << kLabelType.startLog;
        QV_LOG_INFO << "设置纸张类型，打印机不支持:" << labelType;
        setPrintLastError(false, kLabelType.rangeRecord.code, kLabelType.rangeRecord.text);
        return false;
    }
    return SettingExchange::runRetry(*this, kLabelType, labelType);
}

bool cK52V2::setPrintMode(int mode) { return SettingExchange::runRetry(*this, kMode, mode); }

bool cK52V2::setPrintMaterial(bool, int material) { return SettingExchange::runRetry(*this, kMaterial, material); }

bool cK52V2::getPrintDensity(int* density) {
    QV_LOG_INFO << "获取浓度";
    unsigned char answer[kReplyBufferSize] = {};
    if (!qvGetPrinterBasicInfo(kDensityType, answer) || answer[2] != 0x40 + kDensityType) return false;
    if (density) *density = answer[4];
    return true;
}

bool cK52V2::getPrintMode(int* mode) {
    QV_LOG_INFO << "获取打印模式";
    unsigned char answer[kReplyBufferSize] = {};
    if (!qvGetPrinterBasicInfo(kModeType, answer) || answer[2] != 0x40 + kModeType) return false;
    if (mode) *mode = answer[4];
    return true;
}

bool cK52V2::getPrinterSn(std::string* serialNumber) { return readSerialNumber(serialNumber, 5, true); }

bool cK52V2::getPrinterHighLevelInfo(std::string* text) {
    // The report is ready once answer byte 14 is set: a 0 there is asked once more.
    return statusReport({14, 19, 20, 21, 22}, text);
}

std::string cK52V2::getConnectPrinter() { return DeviceModelTable::familyModelName(kDeviceType, m_typeCode); }

float cK52V2::getPrinterDpi() { return dpi300(); }
