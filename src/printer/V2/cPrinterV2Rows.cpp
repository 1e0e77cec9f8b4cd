// The two row commands of the second generation: written without an answer, except at the
// printer's pause points (every 200 rows and the last run), where the printer says go on, send
// again from a row, or reports an error; and the pause question asked when it says nothing.
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/HexText.h"
#include "src/printer/RowCommands.h"
#include "src/printer/V2/cPrinterV2.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kWindow = 200;
constexpr int kPasses = 10;
constexpr uint32_t kPassPauseMs = 500;
constexpr uint8_t kPauseAnswer = 0xD3;

// Row indexes past 65535 get the negative index's line; a row's length is bounded by the frame.
const RowCommands::Limits kRowLimits = {cPrinter::kMaxPageRows, 0xFFFF, -1, false, true};

}  // namespace

bool cPrinterV2::judgeWindow(const std::string& got, bool blank, int* resendRow) {
    unsigned char reply[kReplyBufferSize] = {};
    // Only a whole pause answer or error word is judged; anything else is no word.
    ReplyJudge::copyAnswer(reinterpret_cast<const uint8_t*>(got.data()), got.size(), {kPauseAnswer}, reply,
                           sizeof reply);
    if (blank)
        QV_LOG_INFO << "200行读取" << toHexString(reinterpret_cast<const uint8_t*>(got.data()), got.size());
    const char* failure = blank ? "qvSetBlankRow fail!" : "qvSetDataTransferMode fail!";
    if (RowCommands::errorWord(reply, blank, [this] { return qvSetPrintTerminal(); })) return false;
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
    if (RowCommands::errorBreaks()) return false;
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
        if (LastError::pending()) break;  // the question failed for good: nothing more will come
    }
    return judgeWindow(std::string(), blank, resendRow);
}

bool cPrinterV2::qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length,
                                       int* resendRow, bool lastRun) {
    std::vector<uint8_t> frame;
    if (!RowCommands::bitmapRowFrame(kRowLimits, rowIndex, dotCounts, repeat, row, length, frame)) return false;
    return sendRows(frame, rowIndex + repeat, lastRun, 50, false, resendRow);
}
bool cPrinterV2::qvSetBlankRow(int rowIndex, int count, int* resendRow, bool lastRun) {
    std::vector<uint8_t> frame;
    if (!RowCommands::blankRunFrame(kRowLimits, rowIndex, count, frame)) return false;
    return sendRows(frame, rowIndex + count, lastRun, 100, true, resendRow);
}
bool cPrinterV2::qvAskAfterPause(int lastRow, unsigned char*, int* resendRow) {
    QV_LOG_INFO << "200行暂停";
    return RowCommands::pauseQuestion(*this, kRowLimits, lastRow, 50, resendRow);
}