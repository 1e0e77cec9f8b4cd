// What a second-generation printer reports: settings and identity through the basic-information
// query, the status report, and the consumable queries (tag ids, usage counters, RFID record).
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/control/LastError.h"
#include "src/printer/GbkText.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/V2/cPrinterV2.h"
#include "unit/log/Log.h"

namespace {

std::vector<uint8_t> frameOf(uint8_t command) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    const uint8_t one = 0x01;
    cPrinter::buildPacket(frame, &word, &one, 1);
    return frame;
}

std::vector<uint8_t> answerData(const unsigned char* reply) {
    return ReplyJudge::answerData(reply, cPrinter::kRecvBufferSize);
}

constexpr int kTagQueries = 10;
constexpr int kTries = 5;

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
    if (!qvGetPrinterBasicInfo(g.type, answer)) {
        if (g.queryFailText) setPrintLastError(false, -1, g.queryFailText);
        return false;
    }
    if (g.answerCommand >= 0 && answer[2] != g.answerCommand) {
        // Another command's answer is a failure, not the "no error!" the caller left.
        setPrintLastError(false, -1, g.wrongAnswerText);
        return false;
    }
    return true;
}

bool cPrinterV2::byteGetter(const BasicGetter& g, int* value) {
    QV_LOG_INFO << gbkText(g.log);
    unsigned char answer[kReplyBufferSize];
    if (!runBasicGetter(g, answer)) return false;
    if (value) *value = answer[4];
    return true;
}

bool cPrinterV2::getPrintDensity(int* v) { return byteGetter(kDensity, v); }
bool cPrinterV2::getPrintSpeed(int* v) { return byteGetter(kSpeed, v); }
bool cPrinterV2::getPrintLabelType(int* v) { return byteGetter(kLabelType, v); }
bool cPrinterV2::getPrinterLanguageType(int* v) { return byteGetter(kLanguage, v); }
bool cPrinterV2::getPrinterAutoShutDownTime(int* v) { return byteGetter(kPowerOff, v); }
bool cPrinterV2::getPower(int* v) { return byteGetter(kPower, v); }

bool cPrinterV2::readSerialNumber(std::string* text, int bytes, bool cached) {
    QV_LOG_INFO << gbkText(kSn.log);
    if (cached && !m_serialNumber.empty()) {
        if (text) *text = m_serialNumber;
        return true;
    }
    unsigned char a[kReplyBufferSize];
    if (!runBasicGetter(kSn, a)) return false;
    std::string sn;
    for (int i = 0; i < bytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", a[4 + i]);
        sn += hex;
    }
    m_serialNumber = sn;
    if (text) *text = sn;
    return true;
}

bool cPrinterV2::getPrinterSn(std::string* text) { return readSerialNumber(text, 4, false); }

bool cPrinterV2::getPrinterHardwareVersion(std::string* text) {
    QV_LOG_INFO << gbkText(kHardware.log);
    if (!m_hardwareVersion.empty()) {
        if (text) *text = m_hardwareVersion;
        return true;
    }
    unsigned char a[kReplyBufferSize];
    if (!runBasicGetter(kHardware, a)) return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", a[4], a[5]);
    m_hardwareVersion = buf;
    if (text) *text = m_hardwareVersion;
    return true;
}

bool cPrinterV2::getMacAddress(std::string* text) {
    QV_LOG_INFO << gbkText(kMac.log);
    if (!m_macAddress.empty()) {
        if (text) *text = m_macAddress;
        return true;
    }
    unsigned char a[kReplyBufferSize];
    if (!runBasicGetter(kMac, a)) return false;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", a[4], a[5], a[6], a[7], a[8], a[9]);
    m_macAddress = buf;
    if (text) *text = m_macAddress;
    return true;
}

bool cPrinterV2::readStatusAnswer(unsigned char* a, int powerByte) {
    std::memset(a, 0, kReplyBufferSize);
    if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    // A power reading of 0 is asked once more before it is believed.
    if (a[powerByte] == 0) {
        std::memset(a, 0, kReplyBufferSize);
        if (!qvSetPrinterHighLevelInfo(1, a)) return false;
    }
    return true;
}

bool cPrinterV2::getPrinterHighLevelInfo(std::string* text) {
    unsigned char a[kReplyBufferSize];
    if (!readStatusAnswer(a, 13)) return false;
    Json::Value doc;
    doc["capStatus"] = a[12];
    doc["power"] = a[13];
    if (text) *text = styledJson(doc);
    return true;
}

bool cPrinterV2::getPrinterTagID(std::string* text) {
    if (LastError::code() != 0) return false;
    const std::vector<uint8_t> frame = frameOf(0x52);
    std::vector<uint8_t> collected;
    for (int query = 0; query < kTagQueries; ++query) {
        unsigned char reply[kReplyBufferSize];
        int r = kSendPortFailed;
        // A query that meets a port failure is tried again, up to five times in all.
        for (int attempt = 0; attempt < kTries; ++attempt) {
            std::memset(reply, 0, sizeof reply);
            r = qvPrintSendCommand(frame, reply, kRecvBufferSize, 50);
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
        if (reply[2] == 0x63) break;  // the end of the records, without bytes of its own
        const std::vector<uint8_t> data = answerData(reply);
        collected.insert(collected.end(), data.begin(), data.end());
    }
    if (text) *text = makeTagIdJson(collected);
    return true;
}

bool cPrinterV2::getPrinterTimes(std::string* text) {
    if (LastError::code() != 0) return false;
    unsigned char reply[kReplyBufferSize] = {};
    const int r = qvPrintSendCommand(frameOf(0x54), reply, kRecvBufferSize, 100);
    if (r == kSendRefused || r == kSendPortFailed) {
        setPrintLastError(false, -1, "getPrinterTimes printer disconnect!");
        return false;
    }
    if (r == kSendNoSupport) {
        setPrintLastError(false, -3, "no support!");
        return false;
    }
    if (text) *text = makePrinterTimesJson(answerData(reply));
    return true;
}

bool cPrinterV2::getRfidPara(std::string* text) {
    const std::vector<uint8_t> frame = frameOf(0x1A);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (LastError::code() != 0) return false;
        unsigned char reply[kReplyBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, kRecvBufferSize, 50);
        if (r == kSendRefused || r == kSendPortFailed) {
            setPrintLastError(false, -1, "getRfidParameter printer disconnect!");
            return false;
        }
        if (r == kSendNoFrame) continue;
        // A one-byte answer 0 is the printer's refusal, also in the no-support frame's shape.
        if (reply[3] == 1 && reply[4] == 0) {
            setPrintLastError(false, -1, "getRfidParameter printer command refuse!");
            return false;
        }
        if (r == kSendNoSupport) {
            setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (text) *text = makeRfidParaJson(ReplyJudge::answerRecord(reply, kRecvBufferSize), 1);
        return true;
    }
    setPrintLastError(false, -1, "getRfidParameter printer command timeout!");
    QV_LOG_ERROR << "error:getRfidParameter timeout error!";
    return false;
}
