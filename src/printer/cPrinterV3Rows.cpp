// The third generation's row commands: blank runs and bitmap rows written without an answer,
// except where a run ends a 200-row block or the page; there the printer's word is judged (go
// on, send again from a row, or an error) and the sender waits until the printer is ready.
#include <cstdio>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/HexText.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/RowCommands.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kAnswerLooks = 200;      // looks for the printer's word after a block
constexpr uint32_t kAnswerLookMs = 50;
constexpr int kTailReads = 10;         // further reads for the rest of a word that came in part
constexpr uint32_t kWaitMs = 30000;    // the printer may take this long to be ready again
constexpr uint32_t kPollMs = 500;

}  // namespace

bool cPrinterV3::qvSetBlankRow(int rowIndex, int count, int* errorRow, bool lastRecord) {
    std::vector<uint8_t> frame;
    if (!RowCommands::blankRunFrame(kRowLimits, rowIndex, count, frame)) return false;
    return sendRowFrame(frame, rowIndex + count, lastRecord, errorRow, true);
}
bool cPrinterV3::qvSetDataTransferMode(int rowIndex, int dotCounts, int repeat, const unsigned char* row, int length,
                                       int* errorRow, bool lastRecord) {
    std::vector<uint8_t> frame;
    if (!RowCommands::bitmapRowFrame(kRowLimits, rowIndex, dotCounts, repeat, row, length, frame)) return false;
    return sendRowFrame(frame, rowIndex + repeat, lastRecord, errorRow, false);
}
bool cPrinterV3::sendRowFrame(const std::vector<uint8_t>& frame, int next, bool lastRecord, int* errorRow,
                              bool blankRow) {
    if (RowCommands::errorBreaks()) return false;
    const bool answered = next % kBlockRows == 0 || lastRecord;
    if (!answered) return writeCommand(frame, nullptr, 0, 0);
    const RowCommands::WordLooks looks{blankRow ? 100 : 50, kAnswerLooks, kAnswerLookMs, true, kTailReads, false};
    RowCommands::Hold hold;
    std::string got;
    switch (RowCommands::writeAndHear(*this, frame, looks, [this] { return jobEnded(); }, got, hold)) {
    case RowCommands::Heard::Failed:
    case RowCommands::Heard::Stopped:
        return false;
    case RowCommands::Heard::Silent: {
        int asked = -1;
        if (qvAskAfterPause(next - 1, nullptr, &asked)) {
            if (asked < 0) return true;
            if (errorRow) *errorRow = asked;
            return false;
        }
        if (jobEnded()) return false;
        break;
    }
    case RowCommands::Heard::Word:
        break;
    }
    unsigned char reply[kReplyBufferSize] = {};
    // Only a whole pause answer or error word is judged: line noise around it, a cut or
    // garbled frame is no word.
    const auto* bytes = reinterpret_cast<const uint8_t*>(got.data());
    ReplyJudge::copyAnswer(bytes, got.size(), {0xD3}, reply, sizeof reply);
    if (blankRow) QV_LOG_INFO << "200行读取" << toHexString(bytes, got.size());
    if (RowCommands::errorWord(reply, blankRow, [this] { return qvSetPrintTerminal(); })) return false;
    if (reply[2] == 0xD3 && reply[6] == 2) {
        if (errorRow) *errorRow = reply[4] << 8 | reply[5];
        return false;
    }
    if (!(reply[2] == 0xD3 && reply[6] == 1)) {
        Console::line(blankRow ? "qvSetBlankRow fail!" : "qvSetDataTransferMode fail!");
        return false;
    }
    // The wait polls without the lock between its polls: a stop or a query gets in.
    return waitForPrinter(blankRow);
}

bool cPrinterV3::jobEnded() const {
    const int state = m_jobState.load();
    return state == kStopped || state == kPaused;
}

bool cPrinterV3::waitForPrinter(bool blankRow) {
    const uint64_t start = Clock::tickMs();
    const uint64_t limit = Clock::scaled(kWaitMs);
    for (;;) {
        if (Clock::tickMs() - start >= limit) {
            if (!blankRow) QV_LOG_ERROR << "timeout!";
            return false;
        }
        if (LastError::pending()) {
            if (!blankRow) QV_LOG_ERROR << "have error! " << LastError::code();
            return false;
        }
        const int state = m_jobState.load();
        if (state == kStopped || state == kPaused) {
            if (!blankRow) QV_LOG_ERROR << "current status! print_state:" << state;
            return false;
        }
        PageStatus status{};
        if (!getPrinterPageStatus(status)) {
            QV_LOG_ERROR << "get page print status error!";
            Clock::sleepMs(kPollMs);
            return false;
        }
        collectCopies(status);
        if (status[6] != 0) {
            setPrinterStatusError(status[6]);
            return false;
        }
        if ((status[4] << 8 | status[5]) > m_hardwareInfo.readyThreshold) return true;
        Clock::sleepMs(kPollMs);
    }
}

void cPrinterV3::collectCopies(const PageStatus& status) {
    const int counter = status[0] << 8 | status[1];
    const int last = m_lastPageStatus[0] << 8 | m_lastPageStatus[1];
    if (counter <= last) return;
    std::memcpy(m_lastPageStatus.data(), status.data(), m_lastPageStatus.size());
    m_pictureCount = counter;
    // A counter that jumps beyond the copies awaited counts only those: more entries would tell
    // the client of copies it never asked for.
    for (int step = last; step < counter && m_copiesCounted < m_copiesAwaited; ++step) {
        ++m_copiesCounted;
        QV_LOG_INFO << "push_back printedCopies" << m_copiesCounted;
        QV_LOG_INFO << "push_back printPage" << m_pageNumber;
        pushPrintedCopy(m_copiesCounted, m_pageNumber);
    }
}
