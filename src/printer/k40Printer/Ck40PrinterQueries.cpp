// What a K40 reports: serial number, the status report, and the RFID consumable queries (tag
// records, usage counters, RFID parameters).
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/control/LastError.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "unit/log/Log.h"

namespace {

constexpr int kTries = 5;

const gen1::BasicGetter kSn = {"获取sn号", gen1::Gate::None, nullptr, 11, 0x4B, nullptr, "error:get Sn!"};

bool errorPending() { return LastError::code() != 0; }

std::vector<uint8_t> frameOf(uint8_t command, uint8_t data) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    cPrinter::buildPacket(frame, &word, &data, 1);
    return frame;
}

// The data bytes of an answer: its length byte, but never past the answer's own frame.
std::vector<uint8_t> answerData(const unsigned char* reply, size_t capacity) {
    return ReplyJudge::answerData(reply, capacity);
}

}  // namespace

bool Ck40Printer::getPrinterSn(std::string* text) {
    QV_LOG_INFO << kSn.log;
    if (!m_serialNumber.empty()) {
        if (text) *text = m_serialNumber;
        return true;
    }
    unsigned char a[kReplySize];
    if (!runBasicGetter(kSn, a)) return false;
    std::string version;
    const bool longSn = m_longSnFrom <= 0.0 ||
                        (getSoftwareVersion(version) && std::strtod(version.c_str(), nullptr) >= m_longSnFrom);
    char buf[16];
    if (longSn)
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x%02x", a[4], a[5], a[6], a[7], a[8]);
    else
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", a[4], a[5], a[6], a[7]);
    m_serialNumber = buf;
    if (text) *text = m_serialNumber;
    return true;
}

bool Ck40Printer::getPrinterHighLevelInfo(std::string* text) {
    const StatusBytes& at = m_statusBytes;
    unsigned char a[kReplySize] = {};
    if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    // A reading of 0 there (a flat battery, a report not ready) is asked twice before it is
    // believed; the second answer is taken whatever it holds.
    if (at.recheck >= 0 && a[at.recheck] == 0) {
        std::memset(a, 0, sizeof a);
        if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    }
    Json::Value doc;
    const std::pair<const char*, int> keys[] = {
        {"capStatus", at.cap}, {"power", at.power}, {"paperStatus", at.paper}, {"rfidStatus", at.rfid}};
    for (const auto& [key, byte] : keys)
        if (byte >= 0) doc[key] = a[byte];
    if (text) *text = styledJson(doc);
    return true;
}

bool Ck40Printer::getPrinterTimes(std::string* text) {
    if (errorPending()) return false;
    const std::vector<uint8_t> frame = frameOf(0x54, 0x01);
    unsigned char reply[kReplySize] = {};
    const int r = qvPrintSendCommand(frame, reply, kReadSize, 100);
    switch (r) {
    case kSendRefused:
    case kSendPortFailed:
        setPrintLastError(false, -1, "getPrinterTimes printer disconnect!");
        return false;
    case kSendNoSupport:
        setPrintLastError(false, -3, "no support!");
        return false;
    case kSendNoFrame:
        // No answer is no counters, not counters of zero.
        QV_LOG_ERROR << "getPrinterTimes timeout!";
        setPrintLastError(false, -1, "getPrinterTimes printer command timeout!");
        return false;
    default:
        break;
    }
    if (text) *text = makePrinterTimesJson(answerData(reply, sizeof reply));
    return true;
}

bool Ck40Printer::getRfidPara(std::string* text) {
    const std::vector<uint8_t> frame = frameOf(0x1A, 0x01);
    unsigned char reply[kReplySize];
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (errorPending()) return false;
        const int r = qvPrintSendCommand(frame, reply, kReadSize, 50);
        if (r == kSendRefused || r == kSendPortFailed) {
            setPrintLastError(false, -1, "getRfidParameter printer disconnect!");
            return false;
        }
        if (r == kSendNoFrame) continue;
        if (r == kSendNoSupport) {
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (reply[3] == 1 && reply[4] == 0) {
            setPrintLastError(false, -1, "getRfidParameter printer command refuse!");
            return false;
        }
        if (text) *text = makeRfidParaJson(ReplyJudge::answerRecord(reply, sizeof reply), m_rfidMultiplier);
        return true;
    }
    setPrintLastError(false, -1, "getRfidParameter printer command timeout!");
    QV_LOG_ERROR << "error:getRfidParameter timeout error!";
    return false;
}

bool Ck40Printer::getPrinterTagID(std::string* text) {
    constexpr int kRequests = 10;
    constexpr uint8_t kEnd = 0x63;
    std::vector<uint8_t> collected;
    unsigned char reply[kReplySize];
    for (int k = 1; k <= kRequests; ++k) {
        const std::vector<uint8_t> frame = frameOf(0x52, static_cast<uint8_t>(k));
        int r = kSendRefused;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            std::memset(reply, 0, sizeof reply);
            if (errorPending()) return false;
            r = qvPrintSendCommand(frame, reply, kReadSize, 50);
            if (r != kSendRefused && r != kSendPortFailed) break;
        }
        if (r == kSendRefused || r == kSendPortFailed) {
            setPrintLastError(false, -1, "qvgetPrinterTagID printer disconnect!");
            QV_LOG_ERROR << "qvgetPrinterTagID error!";
            return false;
        }
        if (r == kSendNoSupport) {
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (reply[2] == kEnd) break;
        const std::vector<uint8_t> data = answerData(reply, sizeof reply);
        collected.insert(collected.end(), data.begin(), data.end());
    }
    if (text) *text = makeTagIdJson(collected);
    return true;
}
