// The connect handshake and device identification of cPrinter.
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/printer/DeviceModelTable.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

// The most sends one call makes in each of the four retry loops below.
constexpr int kTries = 5;
constexpr int kReadSize = 128;
constexpr int kConnectTimeoutMs = 50;
constexpr int kBasicInfoTimeoutMs = 100;
constexpr uint32_t kBaudRate = 230400;
constexpr uint32_t kPortTimeoutMs = 1000;
constexpr uint8_t kConnectAnswer = 0xC2;
constexpr uint8_t kConnectInfoAnswer = 0xDE;
constexpr uint8_t kDeviceTypeInfo = 8;
constexpr uint8_t kSoftwareVersionInfo = 9;

// The wake byte 0x03 followed by the connect frame (command 0xC1, data 01).
std::vector<uint8_t> connectFrame() {
    // buildPacket keeps only the low byte of the word, so 0x01C1 goes out as command C1. With the
    // wake byte the whole frame is 03 55 55 C1 01 01 C1 AA AA, where the second C1 is the check
    // byte, C1 ^ 01 ^ 01.
    const uint16_t word = 0x01C1;
    const uint8_t data = 0x01;
    std::vector<uint8_t> frame;
    cPrinter::buildPacket(frame, &word, &data, 1);
    // Inserted last because buildPacket clears the vector first, and because the check byte does
    // not cover the wake byte.
    frame.insert(frame.begin(), 0x03);
    return frame;
}

// Records the error and returns false, so that bool methods can return its result directly.
bool noPort() {
    cPrinter::setPrintLastError(false, 23, "printer disconnect!");
    return false;
}

bool isConnectedStatus(uint8_t status) { return status >= 1 && status <= 3; }

}  // namespace

// An open port that still answers the handshake is kept, and comPort is then not looked at.
// Otherwise connectNew replaces the port.
bool cPrinter::connectPrinter(std::string, int comPort) {
    if (hasOpenPort() && qvSetConnect()) return true;
    return connectNew(comPort, "Connect error:");
}

bool cPrinter::connectNew(int comPort, const char* failText) {
    // qvPrintSendCommand refuses to send while an error is pending, so whatever a failed handshake
    // on the old port recorded has to be cleared before the new one is tried.
    setPrintLastError(true, 0, "success");
    const std::string portName = "COM" + std::to_string(comPort);
    // The old port is let go before the new one is opened, since both may be the same COM number
    // and a COM port admits one opener at a time.
    dropSerial();
    QV_LOG_INFO << "new serial:" << comPort;
    try {
        setPort(std::make_shared<serial::Serial>(
            portName, kBaudRate, serial::Timeout::command(platform::Clock::portWaitMs(kPortTimeoutMs)), 8, 0, 1, 0));
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        setPrintLastError(false, 23, "open serial port fail!");
        return false;
    }
    if (!hasOpenPort()) {
        QV_LOG_INFO << "open port fail:" << comPort;
        dropSerial();
        setPrintLastError(false, 23, "open serial port fail!");
        return false;
    }
    // The error recorded by qvSetConnect is left for the caller; failText goes only to the log.
    // Dropping the port keeps hasOpenPort from reporting a port whose printer never answered.
    if (!qvSetConnect()) {
        QV_LOG_ERROR << failText << comPort;
        dropSerial();
        return false;
    }
    return true;
}

bool cPrinter::closePrinterConnect() {
    QV_LOG_INFO << "closePrinterConnect:";
    dropSerial();
    return true;
}

// A refusal or a port failure ends the handshake at once, with the error the exchange recorded.
// Silence or a status outside 1 to 3 costs one try, and error 22 is recorded when all five are
// used up.
bool cPrinter::qvSetConnect() {
    if (!hasOpenPort()) return noPort();
    const std::vector<uint8_t> frame = connectFrame();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Fresh and zeroed for each try, so bytes of an earlier answer cannot pass the check
        // below.
        unsigned char reply[kReplyBufferSize] = {};
        int r = qvPrintSendCommand(frame, reply, kReadSize, kConnectTimeoutMs, answerFor(frame));
        if (r == kSendRefused || r == kSendPortFailed) {
            QV_LOG_ERROR << "error:qvSetConnect->qvSetConnect error!";
            return false;
        }
        if (r == kSendNoFrame) continue;
        // Indexes follow the layout of buildPacket: 2 is the command, 3 the length, 4 the first
        // data byte.
        if (reply[2] == kConnectAnswer && isConnectedStatus(reply[4])) {
            setPrintLastError(true, 0, "no error!");
            return true;
        }
    }
    setPrintLastError(false, 22, "printer command timeout or refuse!");
    platform::Console::line("error:qvSetConnect->printer status error!");
    return false;
}

// Sends the same frame as qvSetConnect but returns the status byte itself, with any nonzero value
// accepted. The result is -1 without a port or after a refusal or port failure, and 0 when five
// tries bring no usable answer.
int cPrinter::getProtocolVersion() {
    if (!hasOpenPort()) {
        noPort();
        return -1;
    }
    const std::vector<uint8_t> frame = connectFrame();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        int r = qvPrintSendCommand(frame, reply, kReadSize, kConnectTimeoutMs, answerFor(frame));
        if (r == kSendRefused || r == kSendPortFailed) {
            QV_LOG_ERROR << "error:qvSetConnect->getPrinterProtocolVersion error!";
            return -1;
        }
        if (r == kSendNoFrame) continue;
        if (reply[2] == kConnectAnswer && reply[4] != 0) return reply[4];
    }
    setPrintLastError(false, 22, "printer command timeout or refuse!");
    platform::Console::line("error:getPrinterProtocolVersion->printer status error!");
    return 0;
}

// Asks for one item, with type as the single data byte of command 0x40. Type 8, for example, goes
// out as 55 55 40 01 08 49 AA AA. The reply buffer is not cleared here, so callers pass it zeroed.
bool cPrinter::qvGetPrinterBasicInfo(uint8_t type, unsigned char* reply, size_t replyCapacity) {
    if (!hasOpenPort()) return noPort();
    const uint16_t word = 0x0140;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &type, 1);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        logSentBytes("发送:", frame);
        int r = qvPrintSendCommand(frame, reply, replyCapacity, kReadSize, kBasicInfoTimeoutMs, answerFor(frame));
        logReceivedBytes("收到:", reply, replyCapacity);
        switch (r) {
            case kSendOk:
                return true;
            case kSendRefused:
            case kSendPortFailed:
                setPrintLastError(false, -1, "disconnect!");
                QV_LOG_ERROR << "error:qvGetPrinterBasicInfo->qvPrintSendCommand error!";
                return false;
            case kSendNoFrame:
                QV_LOG_INFO << "获取基础信息超时";
                // Leaves only the switch, so the loop sends again; the timeout error is recorded
                // after the last try.
                break;
            case kSendNoSupport:
                QV_LOG_INFO << "获取基础信息不支持";
                setPrintLastError(false, -3, "no support!");
                QV_LOG_ERROR << "error:qvGetPrinterBasicInfo->qvPrintSendCommand no support!";
                return false;
            default:
                break;
        }
    }
    setPrintLastError(false, -1, "timeout!");
    return false;
}

// The answer's length byte selects the form: one data byte is a bare type, two are type and
// subtype. modelName may be null, in which case scratch takes the name.
bool cPrinter::getDeviceType(std::string* modelName) {
    if (!hasOpenPort()) return noPort();
    std::string scratch;
    std::string& model = modelName ? *modelName : scratch;
    unsigned char reply[kReplyBufferSize] = {};
    qvGetPrinterBasicInfo(kDeviceTypeInfo, reply);
    const uint8_t length = reply[3];
    if (length == 1 || length == 2) {
        // Stays empty for a one-byte answer, so the table lookup can tell a missing subtype from
        // subtype 0. The type code cannot: type 2 alone and type 2 with subtype 0 both give 512,
        // while subtype 3 gives 515.
        std::optional<int> subType;
        if (length == 2) subType = reply[5];
        std::optional<std::string> name = DeviceModelTable::modelName(reply[4], subType);
        if (!name) {
            // For an unknown model only the type byte is kept, in the high place, even if a
            // subtype came with it. The caller's string stays untouched.
            m_typeCode = reply[4] * 256;
            setPrintLastError(false, -1, "error:unknow printer type!");
            return false;
        }
        // Stored once, whole: other threads read it (the K52 family's model name comes from it).
        m_typeCode = reply[4] * 256 + subType.value_or(0);
        model = *name;
    }
    setPrinterName(model);
    return true;
}

// The first successful answer is kept in m_softwareVersion, and later calls return it without
// needing an open port.
bool cPrinter::getSoftwareVersion(std::string& version) {
    if (!m_softwareVersion.empty()) {
        version = m_softwareVersion;
        return true;
    }
    if (!hasOpenPort()) return noPort();
    unsigned char reply[kReplyBufferSize] = {};
    // The answer's command byte is 0x40 plus the item asked for, here 0x49; another command is not
    // taken as a version.
    if (!qvGetPrinterBasicInfo(kSoftwareVersionInfo, reply) || reply[2] != 0x40 + kSoftwareVersionInfo) return false;
    char text[16];
    // The second number is padded to two digits, so bytes 3 and 7 give "3.07". The longest text,
    // "255.255", fits the buffer with room to spare.
    std::snprintf(text, sizeof text, "%d.%02d", reply[4], reply[5]);
    version = m_softwareVersion = text;
    return true;
}

// Hands each matching answer to onAnswer until it returns true. A false from it asks for another
// try, so the callback may run up to five times and must cope with repeats.
bool cPrinter::connectInfoPasses(const std::function<bool(const unsigned char* reply)>& onAnswer) {
    // Goes out as 55 55 DC 01 03 DE AA AA, without the wake byte that connectFrame adds.
    const uint16_t word = 0x03DC;
    const uint8_t data = 0x03;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &data, 1);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        int r = qvPrintSendCommand(frame, reply, kReadSize, kConnectTimeoutMs, answerFor(frame));
        if (r == kSendRefused || r == kSendPortFailed) {
            QV_LOG_ERROR << "error:qvSetConnect->qvSetConnect error!";
            return false;
        }
        // An answer with another command uses up a try without reaching the callback.
        if (r == kSendNoFrame || reply[2] != kConnectInfoAnswer) continue;
        if (onAnswer(reply)) return true;
    }
    return false;
}

// False also covers a closed port and a printer that gave no matching answer, not just a printer
// that reports no RFID.
bool cPrinter::isSupportRfid() {
    if (!hasOpenPort()) return noPort();
    bool rfid = false;
    connectInfoPasses([&rfid](const unsigned char* reply) {
        // Data starts at index 4, so this is the ninth data byte.
        rfid = reply[12] != 0;
        return true;  // the first answer tells
    });
    return rfid;
}
