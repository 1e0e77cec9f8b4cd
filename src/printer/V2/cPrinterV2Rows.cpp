// The two row commands of the second generation: written without an answer, except at the
// printer's pause points (every 200 rows and the last run), where the printer says go on, send
// again from a row, or reports an error; and the pause question asked when it says nothing.
#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/HexText.h"
#include "src/printer/RowCommands.h"
#include "src/printer/V2/cPrinterV2.h"
#include "unit/log/Log.h"

namespace {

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
    if (!pausePoint) return writeCommand(frame, nullptr, 0, 0);
    // Each pass: a read, the pass's pause, and the pause question when nothing came. The port is
    // read through the report inbox: a copy report that comes late is not the printer's word.
    const RowCommands::WordLooks looks{windowTimeoutMs, 1, kPassPauseMs, true, 0, false};
    RowCommands::Hold hold;
    std::string got;
    RowCommands::Heard heard = RowCommands::writeAndHear(*this, frame, looks, {}, got, hold);
    for (int pass = 0; pass < kPasses; ++pass) {
        if (pass > 0) heard = RowCommands::hear(*this, looks, {}, got, hold);
        if (heard == RowCommands::Heard::Failed || heard == RowCommands::Heard::Stopped) return false;
        if (heard == RowCommands::Heard::Word) return judgeWindow(got, blank, resendRow);
        int ask = -1;
        if (qvAskAfterPause(end - 1, nullptr, &ask)) {
            if (ask == -1) return true;
            if (resendRow) *resendRow = ask;
            return false;
        }
        if (LastError::pending()) break;  // the question failed for good: nothing more will come
        // The copy under way goes on through a stop; a printer silent through the question is
        // left to the stop's print end.
        if (s_stopRequested.load()) return false;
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
    return RowCommands::pauseQuestion(*this, kRowLimits, lastRow, 50, resendRow,
                                      [] { return s_stopRequested.load(); });
}