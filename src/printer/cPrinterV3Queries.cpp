// What a third-generation printer reports: its serial number, hardware version and MAC address,
// the status report the heartbeat polls, and the label roll's tag identifiers, usage counters
// and RFID parameters.
#include "src/printer/ConsumableQueries.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using Query = cPrinterV3::BasicQuery;
using Cache = BasicInfoReader::Cache;

const Query kSn = {11, 0x4B, nullptr, "error:get Sn!"};
const Query kHardware = {12, 0x4C, nullptr, "error:get HardwareVersion!"};
const Query kMac = {13, 0x4D, nullptr, "error:get MacAddress!"};

// Each tag record asked by its number; a silent printer's counters are the document of no bytes
// (true).
const ConsumableQueries::Row kConsumables = {
    .tagIdNumbered = true, .silentCountersFail = false, .silentCountersLog = nullptr};

}  // namespace

bool cPrinterV3::askBasic(const BasicQuery& q, unsigned char* reply) {
    const bool asked = qvGetPrinterBasicInfo(q.type, reply, kReplyBufferSize);
    return BasicInfoReader::judge(asked, reply, q.answerCode, q.queryFailText, q.wrongAnswerText);
}

BasicInfoReader::Ask cPrinterV3::askFor(const BasicQuery& q) {
    return [this, &q](unsigned char* reply) { return askBasic(q, reply); };
}

bool cPrinterV3::getPrinterSn(std::string* serialNumber) {
    QV_LOG_INFO << "获取sn号";
    return BasicInfoReader::serialNumber(m_serialNumber, Cache::Refresh, serialNumber, askFor(kSn), 5,
                                         kSn.wrongAnswerText);
}

bool cPrinterV3::getPrinterHardwareVersion(std::string* version) {
    return BasicInfoReader::text(m_hardwareVersion, Cache::Keep, version, askFor(kHardware),
                                 BasicInfoReader::hardwareVersion);
}

bool cPrinterV3::getMacAddress(std::string* mac) {
    QV_LOG_INFO << "获取mac地址";
    return BasicInfoReader::text(m_macAddress, Cache::Keep, mac, askFor(kMac), BasicInfoReader::macAddress);
}

bool cPrinterV3::statusReport(const StatusReport::Bytes& at, std::string* json) {
    return StatusReport::read(at, json, [this](unsigned char* a) {
        return qvSetPrinterHighLevelInfo(1, a, kReplyBufferSize);
    });
}

bool cPrinterV3::getPrinterHighLevelInfo(std::string* json) { return statusReport(kStatusBytes, json); }

bool cPrinterV3::getPrinterTagID(std::string* json) { return ConsumableQueries::tagIds(*this, kConsumables, json); }

bool cPrinterV3::getPrinterTimes(std::string* json) { return ConsumableQueries::counters(*this, kConsumables, json); }

bool cPrinterV3::getRfidPara(std::string* json) { return ConsumableQueries::rfidRecord(*this, 1, json); }
