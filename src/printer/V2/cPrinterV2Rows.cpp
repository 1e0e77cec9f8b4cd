// The two row commands of the second generation: written without an answer, except at the
// printer's pause points (every 200 rows and the last run), where the printer says go on, send
// again from a row, or reports an error; and the pause question asked when it says nothing.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/GbkText.h"
#include "src/printer/HexText.h"
#include "src/printer/V2/cPrinterV2.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kWindow = 200;
constexpr int kPasses = 10;
constexpr uint32_t kPassPauseMs = 500;
constexpr int kAskTries = 50;
constexpr uint32_t kAskPauseMs = 100;
constexpr uint8_t kPauseAnswer = 0xD3;
constexpr uint8_t kErrorStatus = 0xDB;

bool errorPending() { return LastError::code() != 0; }

std::vector<uint8_t> frameOf(uint8_t command, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    cPrinter::buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    return frame;
}

std::vector<uint8_t> be16(int v) { return {static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)}; }

}  // namespace

bool cPrinterV2::judgeWindow(const std::string& got, bool blank, int* resendRow) {
    unsigned char reply[kReplyBufferSize] = {};
    std::memcpy(reply, got.data(), std::min(got.size(), sizeof reply));
    if (blank)
        QV_LOG_INFO << gbkText("200行读取") << toHexString(reinterpret_cast<const uint8_t*>(got.data()), got.size());
    const char* failure = blank ? "qvSetBlankRow fail!" : "qvSetDataTransferMode fail!";
    if (reply[2] == kErrorStatus) {
        qvSetPrintTerminal();  // ends the job on the printer first
        if (blank) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%x", reply[4]);
            Console::line(std::string("printer return operation error:") + hex);
        } else {
            QV_LOG_ERROR << "printer return operation error:" << int(reply[4]);
        }
        checkErrorReply(reply);
        return false;
    }
    if (reply[2] == kPauseAnswer && reply[6] == 1) return true;
    if (reply[2] == kPauseAnswer && reply[6] == 2) {
        if (resendRow) *resendRow = reply[4] * 256 + reply[5];
        return false;
    }
    Console::line(failure);
    return false;
}

bool cPrinterV2::sendRows(const std::vector<uint8_t>& frame, int end, bool lastRun, int windowTimeoutMs, bool blank,
                          int* resendRow) {
    if (errorPending()) {
        char line[64];
        std::snprintf(line, sizeof line, "error code:%x break print!", static_cast<unsigned>(LastError::code()));
        Console::line(line);
        return false;
    }
    const bool pausePoint = end % kWindow == 0 || lastRun;
    // A pause point's row and the printer's word on it are one exchange: no other frame between.
    const auto exchange = exchangeLock();
    if (!writeCommand(frame, nullptr, 0, pausePoint ? windowTimeoutMs : 0)) return false;
    if (!pausePoint) return true;
    for (int pass = 0; pass < kPasses; ++pass) {
        Clock::sleepMs(kPassPauseMs);
        std::string got;
        try {
            const auto port = this->port();
            if (!port) throw std::runtime_error("port not open");
            got = port->read(kRecvBufferSize);
        } catch (const std::exception& e) {
            QV_LOG_ERROR << e.what();
            setPrintLastError(false, 23, "printer disconnect!");
            return false;
        }
        if (!got.empty()) return judgeWindow(got, blank, resendRow);
        int ask = -1;
        if (qvAskAfterPause(end - 1, nullptr, &ask)) {
            if (ask == -1) return true;
            if (resendRow) *resendRow = ask;
            return false;
        }
        if (errorPending()) break;  // the question failed for good: nothing more will come
    }
    return judgeWindow(std::string(), blank, resendRow);
}

bool cPrinterV2::qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length,
                                       int* resendRow, bool lastRun) {
    if (errorPending()) {
        Console::line("printer is in error status!");
        return false;
    }
    if (rowIndex < 0 || dotCounts < 0 || rowIndex > kMaxPageRows) {
        Console::line("row and column index must be > 0");
        return false;
    }
    if (repeat < 1 || repeat > 255) {
        Console::line("send times must be > 1");
        return false;
    }
    if (length < 0 || (length > 0 && !row)) {
        Console::line("row length out of range!");
        return false;
    }
    std::vector<uint8_t> data = be16(rowIndex);
    data.push_back(static_cast<uint8_t>(dotCounts >> 16));
    data.push_back(static_cast<uint8_t>(dotCounts >> 8));
    data.push_back(static_cast<uint8_t>(dotCounts));
    data.push_back(static_cast<uint8_t>(repeat));
    data.insert(data.end(), row, row + length);
    return sendRows(frameOf(0x85, data), rowIndex + repeat, lastRun, 50, false, resendRow);
}

bool cPrinterV2::qvSetBlankRow(int rowIndex, int count, int* resendRow, bool lastRun) {
    if (errorPending()) {
        Console::line("printer is in error status!");
        return false;
    }
    if (rowIndex < 0 || rowIndex > kMaxPageRows) {
        Console::line("Blank Number must be bigger than error!");
        return false;
    }
    if (count < 1 || count > 255) {
        Console::line("Blank times is outof scope(1~255)!");
        return false;
    }
    std::vector<uint8_t> data = be16(rowIndex);
    data.push_back(static_cast<uint8_t>(count));
    return sendRows(frameOf(0x84, data), rowIndex + count, lastRun, 100, true, resendRow);
}

bool cPrinterV2::qvAskAfterPause(int lastRow, unsigned char*, int* resendRow) {
    QV_LOG_INFO << gbkText("200行暂停");
    if (lastRow < 0 || lastRow > 0xFFFF) {
        Console::line("row number must be bigger than zero!");
        setPrintLastError(false, 6, "row number must be bigger than zero!");
        return false;
    }
    std::vector<uint8_t> data = be16(lastRow);
    data.push_back(0x01);
    const std::vector<uint8_t> frame = frameOf(0x86, data);
    unsigned char reply[kReplyBufferSize];
    for (int attempt = 0; attempt < kAskTries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (errorPending()) return false;
        const int r = qvPrintSendCommand(frame, reply, kRecvBufferSize, 50);
        if (r == kSendRefused || r == kSendPortFailed) return false;
        if (r != kSendNoFrame && reply[2] == kPauseAnswer) {
            if (reply[6] == 1) return true;
            if (reply[6] == 2) {
                if (resendRow) *resendRow = reply[4] * 256 + reply[5];
                return true;
            }
        }
        Clock::sleepMs(kAskPauseMs);
    }
    setPrintLastError(false, 22, "qvAskAfterPause timeout!");
    return false;
}
