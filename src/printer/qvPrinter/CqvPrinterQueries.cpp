// What a first-generation printer reports: its settings, identity, status and the fixed scopes;
// and raw data written to and read from the port as the caller gives it.
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

double versionValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

using gen1::Gate;

}  // namespace

namespace {

const CqvPrinter::BasicGetter kDensity = {"获取浓度", Gate::None, nullptr, 1, 0x41, "error:get Density!",
                                          "error:get Density!"};
const CqvPrinter::BasicGetter kSpeed = {"获取速度", Gate::Below401, "softwareVersion v4.01   no support!", 2, -1,
                                        nullptr, nullptr};
const CqvPrinter::BasicGetter kLabelType = {"获取纸张类型", Gate::None, nullptr, 3, 0x43, nullptr,
                                            "error:get LabelType!"};
const CqvPrinter::BasicGetter kLanguage = {"获取语言类型", Gate::None, nullptr, 6, -1, nullptr, nullptr};
const CqvPrinter::BasicGetter kPowerOff = {"获取自动关机时间", Gate::None, nullptr, 7, 0x47, nullptr,
                                           "error:get AutoShutDownTime!"};
const CqvPrinter::BasicGetter kPower = {"获取电量", Gate::None, nullptr, 10, 0x4A, nullptr, "error:get Power!"};
const CqvPrinter::BasicGetter kSn = {"获取sn号", Gate::MajorOne, "softwareVersion v1.   no support!", 11, 0x4B,
                                     nullptr, "error:get Sn!"};
const CqvPrinter::BasicGetter kHardware = {"获取硬件版本", Gate::None, nullptr, 12, 0x4C, nullptr,
                                           "error:get HardwareVersion!"};
const CqvPrinter::BasicGetter kMac = {"获取mac地址", Gate::Below401, "softwareVersion v4.   no support!", 13, 0x4D,
                                      nullptr, "error:get MacAddress!"};

}  // namespace

// Runs the gate and the query; true with the printer's answer in `answer` (kReplySize bytes).
bool CqvPrinter::runBasicGetter(const BasicGetter& g, unsigned char* answer) {
    if (g.gate != Gate::None) {
        std::string version;
        if (getSoftwareVersion(version)) {
            const double v = versionValue(version);
            const bool refused = g.gate == Gate::Below401 ? v < 4.01 : (v >= 1.0 && v < 2.0);
            if (refused) {
                setPrintLastError(false, -3, g.gateText);
                return false;
            }
        }
    }
    std::memset(answer, 0, kReplySize);
    if (!qvGetPrinterBasicInfo(g.infoType, answer, kReplySize)) {
        if (g.queryFailText) setPrintLastError(false, -1, g.queryFailText);
        return false;
    }
    if (g.answerCode >= 0 && answer[2] != g.answerCode) {
        // An answer to some other command is a failure, not the "no error!" left by the caller.
        setPrintLastError(false, -1, g.wrongAnswerText);
        return false;
    }
    return true;
}

namespace {

template <class Run>
bool byteGetter(const char* log, int* out, Run run) {
    QV_LOG_INFO << log;
    unsigned char answer[CqvPrinter::kReplySize];
    if (!run(answer)) return false;
    if (out) *out = answer[4];
    return true;
}

}  // namespace

#define QV_BYTE_GETTER(method, table)                                                        \
    bool CqvPrinter::method(int* value) {                                                    \
        return byteGetter(table.log, value, [&](unsigned char* a) { return runBasicGetter(table, a); }); \
    }

QV_BYTE_GETTER(getPrintDensity, kDensity)
QV_BYTE_GETTER(getPrintSpeed, kSpeed)
QV_BYTE_GETTER(getPrintLabelType, kLabelType)
QV_BYTE_GETTER(getPrinterLanguageType, kLanguage)
QV_BYTE_GETTER(getPrinterAutoShutDownTime, kPowerOff)
QV_BYTE_GETTER(getPower, kPower)
#undef QV_BYTE_GETTER

bool CqvPrinter::getPrinterSn(std::string* text) {
    QV_LOG_INFO << kSn.log;
    if (!m_serialNumber.empty()) {
        if (text) *text = m_serialNumber;
        return true;
    }
    unsigned char a[kReplySize];
    if (!runBasicGetter(kSn, a)) return false;
    std::string version;
    const bool longSn = getSoftwareVersion(version) && versionValue(version) >= 5.0;
    char buf[16];
    if (longSn)
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x%02x", a[4], a[5], a[6], a[7], a[8]);
    else
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", a[4], a[5], a[6], a[7]);
    m_serialNumber = buf;
    if (text) *text = m_serialNumber;
    return true;
}

bool CqvPrinter::getPrinterHardwareVersion(std::string* text) {
    QV_LOG_INFO << kHardware.log;
    if (!m_hardwareVersion.empty()) {
        if (text) *text = m_hardwareVersion;
        return true;
    }
    unsigned char a[kReplySize];
    if (!runBasicGetter(kHardware, a)) return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", a[4], a[5]);
    m_hardwareVersion = buf;
    if (text) *text = m_hardwareVersion;
    return true;
}

bool CqvPrinter::getMacAddress(std::string* text) {
    QV_LOG_INFO << kMac.log;
    if (!m_macAddress.empty()) {
        if (text) *text = m_macAddress;
        return true;
    }
    unsigned char a[kReplySize];
    if (!runBasicGetter(kMac, a)) return false;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", a[4], a[5], a[6], a[7], a[8], a[9]);
    if (text) *text = buf;
    return true;
}

bool CqvPrinter::getPrinterHighLevelInfo(std::string* text) {
    unsigned char a[kReplySize] = {};
    if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    // A battery reading of 0 is asked twice before it is believed.
    if (a[13] == 0) {
        std::memset(a, 0, sizeof a);
        if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    }
    Json::Value doc;
    doc["capStatus"] = a[12];
    doc["power"] = a[13];
    if (text) *text = styledJson(doc);
    return true;
}

bool CqvPrinter::getDensityScope(std::string* text) { return fixedDensityScope(text); }
bool CqvPrinter::getSpeedScope(std::string* text) { return fixedSpeedScope(text); }
bool CqvPrinter::getPrintMode(int* mode) { return reportModeOne(mode); }
unsigned char* CqvPrinter::receiveData() { return receiveRawData(); }
bool CqvPrinter::sendData(const unsigned char* data, int length) { return sendRawData(data, length); }
