#include "src/printer/V2/K40Printer/cK40V2.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>

#include "src/printer/PrinterInfoJson.h"
#include "src/printer/SettingExchange.h"
#include "unit/log/Log.h"

namespace {

constexpr int kConnectInfoTries = 5;
constexpr uint8_t kConnectInfoAnswer = 0xDE;

std::string versionText(uint8_t major, uint8_t minor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", major, minor);
    return buf;
}

}  // namespace

cK40V2::cK40V2() = default;
cK40V2::~cK40V2() { dropSerial(); }

bool cK40V2::connectPrinter(std::string, int comPort) {
    if (hasOpenPort() && qvSetConnect()) return true;
    if (!connectNew(comPort, "Connect error on port: ")) return false;
    readConnectInfo();
    return true;
}

bool cK40V2::readConnectInfo() {
    std::vector<uint8_t> frame;
    const uint16_t word = 0xDC;
    const uint8_t type = 0x03;
    buildPacket(frame, &word, &type, 1);
    // Every try is made, whatever the answers: the last good one stands.
    for (int attempt = 0; attempt < kConnectInfoTries; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, kRecvBufferSize, 50);
        if (r == kSendRefused || r == kSendPortFailed) {
            QV_LOG_ERROR << "error:qvSetConnect->qvSetConnect error!";
            return false;
        }
        if (r == kSendNoFrame || reply[2] != kConnectInfoAnswer) continue;
        m_hardwareVersion = versionText(reply[4], reply[5]);
        m_softwareVersion = versionText(reply[6], reply[7]);
        m_headMode = reply[11];
    }
    return false;
}

bool cK40V2::setPrintDensity(int density) {
    // -2 and -1 go out as their low byte (FE, FF); the range text still names 1 to 5.
    static const SettingExchange::RetrySetting row = [] {
        SettingExchange::RetrySetting r = SettingExchange::Rows::density();
        r.min = -2;
        r.refuseLog = {"设置浓度拒绝，返回忙碌", false};
        return r;
    }();
    return SettingExchange::runRetry(*this, row, density);
}

bool cK40V2::getPrinterSn(std::string* text) { return readSerialNumber(text, 5, true); }

bool cK40V2::getPrinterHighLevelInfo(std::string* text) {
    unsigned char a[kReplyBufferSize];
    if (!readStatusAnswer(a, 14)) return false;
    Json::Value doc;
    doc["capStatus"] = a[13];
    doc["power"] = a[14];
    doc["paperStatus"] = a[15];
    doc["rfidStatus"] = a[16];
    if (text) *text = styledJson(doc);
    return true;
}

bool cK40V2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, true); }
