// What a first-generation printer reports: its settings, identity, status and the fixed scopes;
// and raw data written to and read from the port as the caller gives it.
#include <cstdlib>
#include <cstring>

#include "src/printer/StatusReport.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "unit/log/Log.h"

namespace {

// Answers queries about settings and identity from constant tables: each names a version gate, an
// info type, an expected answer code and failure texts. A getter wraps its table in a callback
// through askFor, and BasicInfoReader calls back into runBasicGetter, which applies the gate,
// sends the query and has the answer judged. Gates compare versions as numbers, so the text goes
// through strtod, which reads "4.01.2" as 4.01 and text without a leading number as 0. Status has
// its own query, while scopes, mode and raw data are only forwarded.
double versionValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

using gen1::Gate;
using Cache = BasicInfoReader::Cache;

}  // namespace

namespace {

// Where a table gives an answer code, it is the info type plus 0x40: type 1 is answered by 0x41,
// type 10 by 0x4A. Speed and language hold -1 instead of a code.
const CqvPrinter::BasicGetter kDensity = {
    .log = "获取浓度",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 1,
    .answerCode = 0x41,
    .queryFailText = "error:get Density!",
    .wrongAnswerText = "error:get Density!",
};
const CqvPrinter::BasicGetter kSpeed = {
    .log = "获取速度",
    .gate = Gate::Below401,
    .gateText = "softwareVersion v4.01   no support!",
    .infoType = 2,
    .answerCode = -1,
    .queryFailText = nullptr,
    .wrongAnswerText = nullptr,
};
const CqvPrinter::BasicGetter kLabelType = {
    .log = "获取纸张类型",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 3,
    .answerCode = 0x43,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get LabelType!",
};
const CqvPrinter::BasicGetter kLanguage = {
    .log = "获取语言类型",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 6,
    .answerCode = -1,
    .queryFailText = nullptr,
    .wrongAnswerText = nullptr,
};
const CqvPrinter::BasicGetter kPowerOff = {
    .log = "获取自动关机时间",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 7,
    .answerCode = 0x47,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get AutoShutDownTime!",
};
const CqvPrinter::BasicGetter kPower = {
    .log = "获取电量",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 10,
    .answerCode = 0x4A,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get Power!",
};
const CqvPrinter::BasicGetter kSn = {
    .log = "获取sn号",
    .gate = Gate::MajorOne,
    .gateText = "softwareVersion v1.   no support!",
    .infoType = 11,
    .answerCode = 0x4B,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get Sn!",
};
const CqvPrinter::BasicGetter kHardware = {
    .log = "获取硬件版本",
    .gate = Gate::None,
    .gateText = nullptr,
    .infoType = 12,
    .answerCode = 0x4C,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get HardwareVersion!",
};
const CqvPrinter::BasicGetter kMac = {
    .log = "获取mac地址",
    .gate = Gate::Below401,
    .gateText = "softwareVersion v4.   no support!",
    .infoType = 13,
    .answerCode = 0x4D,
    .queryFailText = nullptr,
    .wrongAnswerText = "error:get MacAddress!",
};

}  // namespace

// Runs the gate and the query; true with the printer's answer in `answer` (kReplySize bytes).
bool CqvPrinter::runBasicGetter(const BasicGetter& g, unsigned char* answer) {
    // Tables without a gate skip the version lookup altogether.
    if (g.gate != Gate::None) {
        std::string version;
        // An unreadable version does not refuse the call; the query below is still sent.
        if (getSoftwareVersion(version)) {
            const double v = versionValue(version);
            // Below401 refuses 4.00 and lets 4.01 through. Any other gate takes the second test,
            // which refuses 1.0 up to but not including 2.0, so 0.9 and 2.0 pass; a new Gate value
            // needs its own branch here.
            const bool refused = g.gate == Gate::Below401 ? v < 4.01 : (v >= 1.0 && v < 2.0);
            if (refused) {
                // A refusal leaves before the buffer is cleared, so `answer` then still holds
                // whatever the caller had in it.
                setPrintLastError(false, -3, g.gateText);
                return false;
            }
        }
    }
    // Cleared on each query, so bytes left by an earlier ask into the same buffer cannot pass for
    // this answer.
    std::memset(answer, 0, kReplySize);
    const bool asked = qvGetPrinterBasicInfo(g.infoType, answer, kReplySize);
    return BasicInfoReader::judge(asked, answer, g.answerCode, g.queryFailText, g.wrongAnswerText);
}

BasicInfoReader::Ask CqvPrinter::askFor(const BasicGetter& g) {
    // The table is captured by reference and the printer by pointer, so both must outlive the
    // callback. The constant tables do; a BasicGetter built on the spot would dangle.
    return [this, &g](unsigned char* answer) { return runBasicGetter(g, answer); };
}

#define QV_BYTE_GETTER(method, table)                                  \
    bool CqvPrinter::method(int* value) {                              \
        QV_LOG_INFO << table.log;                                      \
        return BasicInfoReader::byte(value, askFor(table));            \
    }

QV_BYTE_GETTER(getPrintDensity, kDensity)
QV_BYTE_GETTER(getPrintSpeed, kSpeed)
QV_BYTE_GETTER(getPrintLabelType, kLabelType)
QV_BYTE_GETTER(getPrinterLanguageType, kLanguage)
QV_BYTE_GETTER(getPrinterAutoShutDownTime, kPowerOff)
QV_BYTE_GETTER(getPower, kPower)
#undef QV_BYTE_GETTER

bool CqvPrinter::readPower(int* level) { return BasicInfoReader::byte(level, askFor(kPower)); }
// Same query as getPrintLabelType but without its log line, just as readPower relates to getPower.
bool CqvPrinter::readLabelType(int* labelType) { return BasicInfoReader::byte(labelType, askFor(kLabelType)); }

bool CqvPrinter::getPrinterSn(std::string* text) {
    QV_LOG_INFO << kSn.log;
    // The serial number has five bytes from firmware 5.0 on; the version is asked after the number.
    return BasicInfoReader::sizedSerialNumber(m_serialNumber, text, askFor(kSn), [this] {
        // Yields the byte count: 4.99 gives 4, 5.0 gives 5, and an unreadable version gives 0
        // rather than a guess at either.
        std::string version;
        if (!getSoftwareVersion(version)) return 0;
        return versionValue(version) >= 5.0 ? 5 : 4;
    }, "error:get Sn!");
}

// The text is kept in m_hardwareVersion, which updateFirmware empties as it starts, so a version
// read before an update is not reported after it.
bool CqvPrinter::getPrinterHardwareVersion(std::string* text) {
    QV_LOG_INFO << kHardware.log;
    return BasicInfoReader::text(m_hardwareVersion, Cache::Keep, text, askFor(kHardware),
                                 BasicInfoReader::hardwareVersion);
}

bool CqvPrinter::getMacAddress(std::string* text) {
    QV_LOG_INFO << kMac.log;
    // A MAC address kept by a model class answers; this one is not kept.
    return BasicInfoReader::text(m_macAddress, Cache::Peek, text, askFor(kMac), BasicInfoReader::macAddress);
}

// The callback succeeds only on a reply with 0xDD in byte 2, and clears the buffer before each of
// its own tries.
bool CqvPrinter::getPrinterHighLevelInfo(std::string* text) {
    // A battery reading of 0 is asked twice before it is believed.
    return StatusReport::read(kStatusBytes, text, [this](unsigned char* a) { return qvSetPrinterHighLevelInfo(1, a); });
}

bool CqvPrinter::getDensityScope(std::string* text) { return fixedDensityScope(text); }
bool CqvPrinter::getSpeedScope(std::string* text) { return fixedSpeedScope(text); }
bool CqvPrinter::getPrintMode(int* mode) { return reportModeOne(mode); }
unsigned char* CqvPrinter::receiveData() { return receiveRawData(); }
bool CqvPrinter::sendData(const unsigned char* data, int length) { return sendRawData(data, length); }
