// What a K40 reports: serial number, the status report, and the RFID consumable queries (tag
// records, usage counters, RFID parameters).
#include <cstdlib>

#include "src/printer/ConsumableQueries.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "unit/log/Log.h"

namespace {

// The wrong-answer text is repeated as a literal in getPrinterSn, so change both together.
const gen1::BasicGetter kSn = {.log = "获取sn号", .gate = gen1::Gate::None, .gateText = nullptr, .infoType = 11,
                               .answerCode = 0x4B, .queryFailText = nullptr, .wrongAnswerText = "error:get Sn!"};

// Shared by the counter and tag queries: a silent printer makes the counters fail instead of
// reading as zero.
const ConsumableQueries::Row kConsumables = {.tagIdNumbered = true, .silentCountersFail = true,
                                             .silentCountersLog = "getPrinterTimes timeout!"};

}  // namespace

// The lambda gives the serial's length in bytes, two hex digits each: with a threshold of 4.0,
// firmware 4.01 gives 5 (ten digits) and 3.99 gives 4. A threshold of 0 or less skips the version
// query; an unreadable version gives 0.
bool Ck40Printer::getPrinterSn(std::string* text) {
    QV_LOG_INFO << kSn.log;
    return BasicInfoReader::sizedSerialNumber(m_serialNumber, text, askFor(kSn), [this] {
        if (m_longSnFrom <= 0.0) return 5;
        std::string version;
        if (!getSoftwareVersion(version)) return 0;
        return std::strtod(version.c_str(), nullptr) >= m_longSnFrom ? 5 : 4;
    }, "error:get Sn!");
}

// A reported power of 0 triggers a second request.
bool Ck40Printer::getPrinterHighLevelInfo(std::string* text) {
    return StatusReport::read(m_statusBytes, text, [this](unsigned char* a) { return qvSetPrinterHighLevelInfo(1, a); });
}

bool Ck40Printer::getPrinterTimes(std::string* text) { return ConsumableQueries::counters(*this, kConsumables, text); }

bool Ck40Printer::getRfidPara(std::string* text) {
    return ConsumableQueries::rfidRecord(*this, m_rfidMultiplier, text);
}

// Requests repeat until the end answer, so one tag record takes two.
bool Ck40Printer::getPrinterTagID(std::string* text) { return ConsumableQueries::tagIds(*this, kConsumables, text); }
