// The two row commands of the second generation: written without an answer, except at the
// printer's pause points (every 200 rows and the last run), where the printer says go on, send
// again from a row, or reports an error; and the pause question asked when it says nothing.
#include "src/printer/RowCommands.h"
#include "src/printer/V2/cPrinterV2.h"
#include "unit/log/Log.h"

namespace {

constexpr int kWindow = 200;
constexpr int kPasses = 10;
constexpr uint32_t kPassPauseMs = 500;

// Row indexes past 65535 get the negative index's line; a row's length is bounded by the frame.
const RowCommands::Limits kRowLimits = {.indexLineMax = cPrinter::kMaxPageRows, .pauseLineMax = 0xFFFF,
                                        .rowBytesMax = -1, .rangeRecord = false, .resendWord = true};

}  // namespace

bool cPrinterV2::sendRows(const std::vector<uint8_t>& frame, int end, bool lastRun, int windowTimeoutMs, bool blank,
                          int* resendRow) {
    if (RowCommands::errorBreaks()) return false;
    const bool pausePoint = end % kWindow == 0 || lastRun;
    if (!pausePoint) return writeCommand(frame, nullptr, 0, 0);
    // Each pass: a read, the pass's pause, and the pause question when nothing came. The port is
    // read through the report inbox: a copy report that comes late is not the printer's word.
    // The copy under way goes on through a stop; a printer silent through the question is left
    // to the stop's print end.
    const RowCommands::BlockEnd block = {
        .looks = {.timeoutMs = windowTimeoutMs, .reads = 1, .pauseMs = kPassPauseMs, .pauseFirst = true,
                  .tailReads = 0, .drainFirst = false},
        .silentAsks = kPasses,
        .askOnOtherWord = false,
        .askFailLine = nullptr,
        .failLine = blank ? "qvSetBlankRow fail!" : "qvSetDataTransferMode fail!",
        .logWord = blank,
        .lookStop = {},
        .askStop = [] { return s_stopRequested.load(); },
        .stopFirst = false,
        .ask = [this](int row, RowCommands::Hold*, int* resend) { return qvAskAfterPause(row, nullptr, resend); },
        .printEnd = [this] { return qvSetPrintTerminal(); },
        .afterGoOn = {},
    };
    return RowCommands::blockEnd(*this, frame, end, kRowLimits, block, resendRow);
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