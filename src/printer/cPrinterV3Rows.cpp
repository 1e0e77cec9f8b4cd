// The third generation's row commands: blank runs and bitmap rows written without an answer,
// except where a run ends a 200-row block or the page; there the printer's word is judged (go
// on, send again from a row, or an error) and the sender waits until the printer is ready.
#include <cstring>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/RowCommands.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;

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
    const auto ended = [this] { return jobEnded(); };
    // One pause question when the printer stays silent; after "go on" the sender waits until the
    // printer is ready, polling without the lock between its polls so a stop or a query gets in.
    const RowCommands::BlockEnd block = {
        .looks = {.timeoutMs = blankRow ? 100 : 50, .reads = kAnswerLooks, .pauseMs = kAnswerLookMs,
                  .pauseFirst = true, .tailReads = kTailReads, .drainFirst = false},
        .silentAsks = 1,
        .askOnOtherWord = false,
        .askFailLine = nullptr,
        .failLine = blankRow ? "qvSetBlankRow fail!" : "qvSetDataTransferMode fail!",
        .logWord = blankRow,
        .lookStop = ended,
        .askStop = ended,
        .stopFirst = true,
        .ask = [this](int row, RowCommands::Hold*, int* resend) { return qvAskAfterPause(row, nullptr, resend); },
        .printEnd = [this] { return qvSetPrintTerminal(); },
        .afterGoOn = [this, blankRow] { return waitForPrinter(blankRow); },
    };
    return RowCommands::blockEnd(*this, frame, next, kRowLimits, block, errorRow);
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
