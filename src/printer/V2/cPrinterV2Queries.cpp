// What a second-generation printer reports: settings and identity through the basic-information
// query, the status report, and the consumable queries (tag ids, usage counters, RFID record).
#include <cstring>

#include "src/printer/ConsumableQueries.h"
#include "src/printer/V2/cPrinterV2.h"
#include "unit/log/Log.h"

namespace {

// Every tag-record query carries 01 and a lost port ends in its own record; a silent printer's
// counters are a document of no bytes.
const ConsumableQueries::Row kConsumables = {false, false, nullptr};

}  // namespace

// One basic-information getter: type, the answer command it needs (-1: any), and the record of a
// failed query (null: the query's own) and of another command's answer.
struct cPrinterV2::BasicGetter {
    const char* log;
    int type;
    int answerCommand;
    const char* queryFailText;
    const char* wrongAnswerText;
};

namespace {

using Getter = cPrinterV2::BasicGetter;
using Cache = BasicInfoReader::Cache;
const Getter kDensity = {"获取浓度", 1, 0x41, "error:get Density!", "error:get Density!"};
const Getter kSpeed = {"获取速度", 2, 0x42, nullptr, "error:get Speed!"};
const Getter kLabelType = {"获取纸张类型", 3, 0x43, nullptr, "error:get LabelType!"};
const Getter kLanguage = {"获取语言类型", 6, -1, nullptr, nullptr};
const Getter kPowerOff = {"获取自动关机时间", 7, 0x47, nullptr, "error:get AutoShutDownTime!"};
const Getter kPower = {"获取电量", 10, 0x4A, nullptr, "error:get Power!"};
const Getter kSn = {"获取sn号", 11, 0x4B, nullptr, "error:get Sn!"};
const Getter kHardware = {"获取硬件版本", 12, 0x4C, nullptr, "error:get HardwareVersion!"};
const Getter kMac = {"获取mac地址", 13, 0x4D, nullptr, "error:get MacAddress!"};

}  // namespace

bool cPrinterV2::runBasicGetter(const BasicGetter& g, unsigned char* answer) {
    std::memset(answer, 0, kReplyBufferSize);
    const bool asked = qvGetPrinterBasicInfo(g.type, answer);
    return BasicInfoReader::judge(asked, answer, g.answerCommand, g.queryFailText, g.wrongAnswerText);
}

BasicInfoReader::Ask cPrinterV2::askFor(const BasicGetter& g) {
    return [this, &g](unsigned char* answer) { return runBasicGetter(g, answer); };
}

bool cPrinterV2::byteGetter(const BasicGetter& g, int* value) {
    QV_LOG_INFO << g.log;
    return BasicInfoReader::byte(value, askFor(g));
}

bool cPrinterV2::getPrintDensity(int* v) { return byteGetter(kDensity, v); }
bool cPrinterV2::getPrintSpeed(int* v) { return byteGetter(kSpeed, v); }
bool cPrinterV2::getPrintLabelType(int* v) { return byteGetter(kLabelType, v); }
bool cPrinterV2::getPrinterLanguageType(int* v) { return byteGetter(kLanguage, v); }
bool cPrinterV2::getPrinterAutoShutDownTime(int* v) { return byteGetter(kPowerOff, v); }
bool cPrinterV2::getPower(int* v) { return byteGetter(kPower, v); }

bool cPrinterV2::readSerialNumber(std::string* text, int bytes, bool cached) {
    QV_LOG_INFO << kSn.log;
    return BasicInfoReader::serialNumber(m_serialNumber, cached ? Cache::Keep : Cache::Refresh, text, askFor(kSn), bytes,
                                         kSn.wrongAnswerText);
}

bool cPrinterV2::getPrinterSn(std::string* text) { return readSerialNumber(text, 4, false); }

bool cPrinterV2::getPrinterHardwareVersion(std::string* text) {
    QV_LOG_INFO << kHardware.log;
    return BasicInfoReader::text(m_hardwareVersion, Cache::Keep, text, askFor(kHardware),
                                 BasicInfoReader::hardwareVersion);
}

bool cPrinterV2::getMacAddress(std::string* text) {
    QV_LOG_INFO << kMac.log;
    return BasicInfoReader::text(m_macAddress, Cache::Keep, text, askFor(kMac), BasicInfoReader::macAddress);
}

bool cPrinterV2::statusReport(const StatusReport::Bytes& at, std::string* text) {
    return StatusReport::read(at, text, [this](unsigned char* a) { return qvSetPrinterHighLevelInfo(1, a); });
}

bool cPrinterV2::getPrinterHighLevelInfo(std::string* text) { return statusReport(kStatusBytes, text); }

bool cPrinterV2::getPrinterTagID(std::string* text) { return ConsumableQueries::tagIds(*this, kConsumables, text); }

bool cPrinterV2::getPrinterTimes(std::string* text) { return ConsumableQueries::counters(*this, kConsumables, text); }

bool cPrinterV2::getRfidPara(std::string* text) { return ConsumableQueries::rfidRecord(*this, 1, text); }
