// What a third-generation printer reports: its serial number, hardware version and MAC address,
// the status report the heartbeat polls, and the label roll's tag identifiers, usage counters
// and RFID parameters.
#include <json/json.h>

#include <cstdio>
#include <cstring>

#include "src/control/LastError.h"
#include "src/printer/GbkText.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

constexpr int kReadSize = cPrinter::kRecvBufferSize;

bool errorPending() { return LastError::code() != 0; }

std::vector<uint8_t> frameOf(uint8_t command, uint8_t data) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    cPrinter::buildPacket(frame, &word, &data, 1);
    return frame;
}

using Query = cPrinterV3::BasicQuery;

const Query kSn = {11, 0x4B, nullptr, "error:get Sn!"};
const Query kHardware = {12, 0x4C, nullptr, "error:get HardwareVersion!"};
const Query kMac = {13, 0x4D, nullptr, "error:get MacAddress!"};

}  // namespace

bool cPrinterV3::askBasic(const BasicQuery& q, unsigned char* reply) {
    if (!qvGetPrinterBasicInfo(q.type, reply, kReplyBufferSize)) {
        if (q.queryFailText) setPrintLastError(false, -1, q.queryFailText);
        return false;
    }
    if (q.answerCode >= 0 && reply[2] != q.answerCode) {
        // Another command's answer is no value: the caller must not read success.
        setPrintLastError(false, -1, q.wrongAnswerText ? q.wrongAnswerText : "");
        return false;
    }
    return true;
}

bool cPrinterV3::getPrinterSn(std::string* serialNumber) {
    QV_LOG_INFO << gbkText("获取sn号");
    unsigned char a[kReplyBufferSize] = {};
    if (!askBasic(kSn, a)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x", a[4], a[5], a[6], a[7], a[8]);
    m_serialNumber = text;
    if (serialNumber) *serialNumber = m_serialNumber;
    return true;
}

bool cPrinterV3::getPrinterHardwareVersion(std::string* version) {
    if (m_hardwareVersion.empty()) {
        unsigned char a[kReplyBufferSize] = {};
        if (!askBasic(kHardware, a)) return false;
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", a[4], a[5]);
        m_hardwareVersion = text;
    }
    if (version) *version = m_hardwareVersion;
    return true;
}

bool cPrinterV3::getMacAddress(std::string* mac) {
    QV_LOG_INFO << gbkText("获取mac地址");
    if (m_macAddress.empty()) {
        unsigned char a[kReplyBufferSize] = {};
        if (!askBasic(kMac, a)) return false;
        char text[24];
        std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", a[4], a[5], a[6], a[7], a[8], a[9]);
        m_macAddress = text;
    }
    if (mac) *mac = m_macAddress;
    return true;
}

bool cPrinterV3::statusReport(int powerByte, std::string* json, bool (*fill)(const unsigned char*, Json::Value&)) {
    unsigned char a[kReplyBufferSize] = {};
    if (!qvSetPrinterHighLevelInfo(1, a, sizeof a)) return false;
    // A power reading of 0 is asked once more before it is believed.
    if (a[powerByte] == 0 && !qvSetPrinterHighLevelInfo(1, a, sizeof a)) return false;
    Json::Value doc;
    fill(a, doc);
    if (json) *json = styledJson(doc);
    return true;
}

bool cPrinterV3::getPrinterHighLevelInfo(std::string* json) {
    return statusReport(14, json, [](const unsigned char* a, Json::Value& doc) {
        doc["capStatus"] = a[13];
        doc["power"] = a[14];
        doc["paperStatus"] = a[15];
        doc["rfidStatus"] = a[16];
        return true;
    });
}

bool cPrinterV3::getPrinterTagID(std::string* json) {
    std::vector<uint8_t> collected;
    for (int d = 1; d <= 10; ++d) {
        const std::vector<uint8_t> frame = frameOf(0x52, static_cast<uint8_t>(d));
        bool answered = false;
        for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
            unsigned char reply[kReplyBufferSize] = {};
            if (errorPending()) return false;
            const int r = qvPrintSendCommand(frame, reply, kReadSize, 50);
            if (r == kSendRefused || r == kSendPortFailed) continue;
            if (r == kSendNoSupport) {
                setPrintLastError(false, -3, "no support!");
                return false;
            }
            answered = true;
            if (reply[2] == 0x63) {
                d = 10;  // the list is complete
                break;
            }
            // Only the bytes the frame holds, whatever its length byte claims.
            const auto data = ReplyJudge::answerData(reply, sizeof reply);
            collected.insert(collected.end(), data.begin(), data.end());
        }
        if (!answered) {
            setPrintLastError(false, -1, "qvgetPrinterTagID printer disconnect!");
            QV_LOG_ERROR << "qvgetPrinterTagID error!";
            return false;
        }
    }
    if (json) *json = makeTagIdJson(collected);
    return true;
}

bool cPrinterV3::getPrinterTimes(std::string* json) {
    const std::vector<uint8_t> frame = frameOf(0x54, 0x01);
    unsigned char reply[kReplyBufferSize] = {};
    if (errorPending()) return false;
    switch (qvPrintSendCommand(frame, reply, kReadSize, 100)) {
    case kSendRefused:
    case kSendPortFailed:
        setPrintLastError(false, -1, "getPrinterTimes printer disconnect!");
        return false;
    case kSendNoSupport:
        setPrintLastError(false, -3, "no support!");
        return false;
    case kSendNoFrame:
        // No answer is no counters: zeros would read as the printer's own.
        setPrintLastError(false, -1, "getPrinterTimes printer command timeout!");
        return false;
    default: break;
    }
    if (json) *json = makePrinterTimesJson(ReplyJudge::answerData(reply, sizeof reply));
    return true;
}

bool cPrinterV3::getRfidPara(std::string* json) {
    const std::vector<uint8_t> frame = frameOf(0x1A, 0x01);
    for (int attempt = 0; attempt < 5; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        if (errorPending()) return false;
        const int r = qvPrintSendCommand(frame, reply, kReadSize, 50);
        if (r == kSendRefused || r == kSendPortFailed) {
            setPrintLastError(false, -1, "getRfidParameter printer disconnect!");
            return false;
        }
        if (r == kSendNoFrame) continue;
        if (reply[3] == 1 && reply[4] == 0) {
            setPrintLastError(false, -1, "getRfidParameter printer command refuse!");
            return false;
        }
        if (r == kSendNoSupport) {
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (json) *json = makeRfidParaJson(ReplyJudge::answerRecord(reply, sizeof reply), 1);
        return true;
    }
    setPrintLastError(false, -1, "getRfidParameter printer command timeout!");
    QV_LOG_ERROR << "error:getRfidParameter timeout error!";
    return false;
}
