#include "src/printer/EpcExchange.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Console.h"
#include "src/printer/HexText.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

namespace {

constexpr uint16_t kEpcCommand = 0x70;
constexpr uint8_t kEpcRefusal = 0x71;  // with status 0: the tag was not written
// The printer answers once the tag is written; USB serial bridges alone take longer than a
// couple of milliseconds to bring any answer.
constexpr int kEpcTimeoutMs = 50;
constexpr size_t kEpcTextMax = 2 * (cPrinter::kMaxFrameSize - 8);  // data bytes a frame holds

bool refused(const char* line) {
    QV_LOG_INFO << line;
    cPrinter::setPrintLastError(false, 6, "EPC code error!");
    return false;
}

bool failed(const char* line, const char* record, const char* stdoutLine = nullptr) {
    QV_LOG_INFO << line;
    if (stdoutLine) platform::Console::line(stdoutLine);
    cPrinter::setPrintLastError(false, 20, record);
    return false;
}

}  // namespace

bool EpcExchange::write(cPrinter& printer, const std::string& epc, const Texts& texts) {
    QV_LOG_INFO << "写入EPC" << epc;
    if (epc.size() % 4 != 0 || epc.size() > kEpcTextMax) return refused("EPC码不是4的倍数");
    // Every character, a NUL among them, must be a digit.
    if (!std::all_of(epc.begin(), epc.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return refused("EPC码非16进制字符串");
    std::vector<uint8_t> bytes(epc.size() / 2);
    if (!bytes.empty()) hexToBytes(epc.c_str(), bytes.data(), static_cast<int>(epc.size()));
    std::vector<uint8_t> frame;
    cPrinter::buildPacket(frame, &kEpcCommand, bytes.data(), static_cast<int>(bytes.size()));
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    switch (printer.qvPrintSendCommand(frame, reply, cPrinter::kRecvBufferSize, kEpcTimeoutMs, printer.answerFor(frame))) {
    case cPrinter::kSendRefused:
        return false;  // the exchange's record stands
    case cPrinter::kSendPortFailed:
        return failed("断开连接", "rfid disconnect!", texts.disconnectLine);
    case cPrinter::kSendNoFrame:
        return failed("超时", texts.timeoutRecord);
    case cPrinter::kSendNoSupport:
        return failed("不支持", "rfid no support!");
    default:
        if (reply[2] == kEpcRefusal && reply[4] == 0) return failed("拒绝", "rfid refuse!");
        return true;
    }
}
