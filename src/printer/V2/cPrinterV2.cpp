// The second-generation base: construction, the connection information, the basic-information query,
// the firmware version and the device type.
#include "src/printer/V2/cPrinterV2.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "src/control/LastError.h"
#include "unit/log/Log.h"

namespace {

constexpr int kBasicInfoType = 8;
constexpr int kSoftwareVersionType = 9;

// "major.minor", the minor with two digits.
std::string versionText(uint8_t major, uint8_t minor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%02d", major, minor);
    return buf;
}

// Model names of this generation by device type, refined by the sub-type of a two-byte answer.
struct ModelRow {
    const char* name;
    std::map<int, const char*> bySubType;
};
const std::map<int, ModelRow>& modelTable() {
    static const std::map<int, ModelRow> t = {
        {1, {"K6T", {{1, "V9"}}}},
        {3, {"K40", {}}},
        {4, {"R7", {{1, "R7T"}}}},
        {8, {"K52", {{2, "K52U"}, {3, "W615"}, {4, "W615U"}}}},
    };
    return t;
}

}  // namespace

std::atomic<bool> cPrinterV2::s_jobStarted{false};
std::atomic<bool> cPrinterV2::s_printing{false};
std::atomic<bool> cPrinterV2::s_stopRequested{false};

void cPrinterV2::resetPrintFlags() {
    s_jobStarted.exchange(false);
    s_printing.exchange(false);
    s_stopRequested.exchange(false);
}

cPrinterV2::cPrinterV2() { setPrintLastError(true, 0, ""); }

cPrinterV2::~cPrinterV2() { dropSerial(); }

bool cPrinterV2::connectReadingInfo(int comPort) {
    if (hasOpenPort() && qvSetConnect()) return true;
    if (!connectNew(comPort, "Connect error on port: ")) return false;
    readConnectInfo();
    return true;
}

bool cPrinterV2::readConnectInfo() {
    // Every pass is made, whatever the answers: the last good one stands.
    connectInfoPasses([this](const unsigned char* reply) {
        m_hardwareVersion = versionText(reply[4], reply[5]);
        m_softwareVersion = versionText(reply[6], reply[7]);
        m_headMode = reply[11];
        return false;
    });
    return false;
}

bool cPrinterV2::writeCommand(const std::vector<uint8_t>& frame, unsigned char* reply, int readSize, int timeoutMs) {
    return cPrinter::writeCommand(frame, reply, readSize, timeoutMs);
}

bool cPrinterV2::qvGetPrinterBasicInfo(int type, unsigned char* reply) {
    return cPrinter::qvGetPrinterBasicInfo(static_cast<uint8_t>(type), reply, kReplyBufferSize);
}

bool cPrinterV2::getSoftwareVersion(std::string& version) {
    QV_LOG_INFO << "获取软件版本";
    if (!m_softwareVersion.empty()) {
        version = m_softwareVersion;
        return true;
    }
    unsigned char reply[kReplyBufferSize] = {};
    if (!qvGetPrinterBasicInfo(kSoftwareVersionType, reply) || reply[2] != 0x40 + kSoftwareVersionType) return false;
    version = m_softwareVersion = versionText(reply[4], reply[5]);
    return true;
}

bool cPrinterV2::getDeviceType(std::string* modelName) {
    std::string scratch;
    std::string& model = modelName ? *modelName : scratch;
    unsigned char reply[kReplyBufferSize] = {};
    qvGetPrinterBasicInfo(kBasicInfoType, reply);  // a failed query leaves the buffer cleared
    const uint8_t length = reply[3];
    if (length != 0) {
        const auto row = modelTable().find(reply[4]);
        if (row == modelTable().end()) {
            m_typeCode = reply[4] * 256;
            setPrintLastError(false, -1, "error:unknow printer type!");
            return false;
        }
        model = row->second.name;
        if (length == 2) {
            const auto sub = row->second.bySubType.find(reply[5]);
            if (sub != row->second.bySubType.end()) model = sub->second;
        }
        // Stored once, whole: other threads read it (the K52 family's model name comes from it).
        m_typeCode = reply[4] * 256 + (length == 2 ? reply[5] : 0);
    }
    setPrinterName(model);  // read by the connection query on other threads
    return true;
}

bool cPrinterV2::versionForGate(std::string& version) {
    const bool success = LastError::success();
    const int code = LastError::code();
    const std::string text = LastError::text();
    if (getSoftwareVersion(version)) return true;
    setPrintLastError(success, code, text);
    return false;
}
