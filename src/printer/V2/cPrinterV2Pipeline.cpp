// The second-generation job: job start, one page with its copies as frames, each copy confirmed
// by the printer's page counter, the job end, and the stop from another thread.
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/V2/cPrinterV2.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;

// Together with the two values below this gives the wait its length: 30 * 20 = 600 polls with a 50
// ms pause before each, so 30 seconds plus the time of the exchanges. kPollsPerSecond has to stay
// 1000 / kPollMs, or the seconds passed to waitPageNumber are no longer seconds.
constexpr int kPageNumberSeconds = 30;
constexpr int kPollsPerSecond = 20;
constexpr uint32_t kPollMs = 50;
constexpr int kStatusTries = 3;
constexpr uint32_t kStatusRetryMs = 1000;
constexpr uint32_t kStopCheckMs = 500;
constexpr uint32_t kStopSettleMs = 1000;

void pace(uint32_t ms) {
    Clock::beginHighResolution();
    Clock::sleepMs(ms);
    Clock::endHighResolution();
}

}  // namespace

bool cPrinterV2::startJob(int32_t, int32_t) {
    // Both counter bytes at 0xFF read as 65535, so the job's first nonzero page number, such as 1,
    // differs from the last one and confirms the first copy.
    m_lastPageStatus.fill(0xFF);
    s_jobStarted.exchange(true);
    m_jobStarted = true;
    return true;
}

// s_printing is true exactly while printCopies runs; stopPrint watches it from its own thread to
// learn that the page work is over. A stop already pending sends nothing and returns 0.
int32_t cPrinterV2::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    m_pictureCount = 0;
    if (s_stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        s_printing.exchange(false);
        return 0;
    }
    s_printing.exchange(true);
    const int32_t copies = printCopies(printPage, printQuantity);
    s_printing.exchange(false);
    return copies;
}

// Returns the copies confirmed so far, on failure too: if the third copy of five breaks off, the
// result is 2 and the error record tells why.
int32_t cPrinterV2::printCopies(int32_t printPage, int32_t printQuantity) {
    if (!m_pictureData) {
        QV_LOG_ERROR << "drawImage first!";
        setPrintLastError(false, 22, "drawImage first!");
        return 0;
    }
    if (!s_jobStarted.load()) {
        QV_LOG_ERROR << "startJob first!";
        setPrintLastError(false, 22, "first startJob!");
        return 0;
    }
    // The encoder, the row offsets and the row length all use the image's own row stride.
    const size_t stride = printRowStride(m_pageWidth);
    if (!pageRowsFitFrames()) return 0;
    const std::vector<processDataStruct> records = buildPrintRows(m_pictureData, m_pageRows, m_pageWidth);
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        QV_LOG_ERROR << "printer connect error!";
        return m_pictureCount;
    }
    // The flag is taken down before the send, so the command goes out once per startJob, with the
    // first commit that gets a connection, and not again for the job's later pages.
    if (m_jobStarted) {
        m_jobStarted = false;
        if (!qvSetPrintAllTime()) {
            QV_LOG_ERROR << "set all time print error!";
            return m_pictureCount;
        }
    }
    for (int copy = 1; copy <= printQuantity; ++copy) {
        if (!qvSetPagePrint()) {
            QV_LOG_ERROR << "set page print error!";
            return m_pictureCount;
        }
        if (!qvSetPageHighWidth(m_pageRows, m_pageWidth)) {
            QV_LOG_ERROR << "set page high error!";
            return m_pictureCount;
        }
        // The pause after a record grows with the rows it covers, each share divided on its own:
        // 100 blank rows and no repeats give 33 ms, and short runs get the floor of 3 ms.
        if (!sendPageRuns(records, m_pictureData, stride, [](const processDataStruct& rec) {
                return static_cast<uint32_t>(std::max(3, rec.blankRows / 3 + rec.repeatCount / 3));
            }))
            return m_pictureCount;
        if (!qvSetPageTerminal()) {
            QV_LOG_ERROR << "terminal page print error!";
            return m_pictureCount;
        }
        int pageNumber = -1;
        if (!waitPageNumber(&pageNumber, kPageNumberSeconds)) {
            QV_LOG_ERROR << "get page print status error!";
            return m_pictureCount;
        }
        ++m_pictureCount;
        QV_LOG_ERROR << "push_back m_pictureCount" << m_pictureCount;
        pushPrintedCopy(m_pictureCount, printPage);
        // A stop is looked at here only after the copy has been counted, so a copy that came out
        // is still reported; the remaining ones are not started.
        if (s_stopRequested.load()) {
            QV_LOG_INFO << "cancle print";
            return m_pictureCount;
        }
    }
    return m_pictureCount;
}

bool cPrinterV2::sendPageRuns(const std::vector<processDataStruct>& records, const unsigned char* rows, size_t stride,
                              const std::function<uint32_t(const processDataStruct&)>& pauseMs) {
    // A printer that asks for rows again and again would hold the page forever: each page sends
    // its records at most this often, resends included.
    const size_t maxSends = records.size() * kRowSendsPerRecord;
    size_t sends = 0;
    // The index moves inside the body, because a resend request sets it back and every record from
    // there on goes out again.
    for (size_t i = 0; i < records.size();) {
        const processDataStruct& rec = records[i];
        if (++sends > maxSends) {
            setPrintLastError(false, 22, "too many resend requests!");
            QV_LOG_ERROR << "too many resend requests!";
            return false;
        }
        int resendRow = -1;
        bool ok;
        if (rec.blankRows > 0) {
            // lastRun is false even for the final record, so the printer's word is read only where
            // a run ends on a multiple of 200: start 190 with 10 rows does, start 190 with 5 does
            // not.
            ok = qvSetBlankRow(rec.startRow, rec.blankRows, &resendRow, false);
            if (!ok) QV_LOG_ERROR << "qvSetBlankRow print error!";
        } else {
            const unsigned char* row = rows + static_cast<size_t>(rec.startRow) * stride;
            ok = qvSetDataTransferMode(rec.startRow, packDotCounts(rec), rec.repeatCount, row, static_cast<int>(stride),
                                       &resendRow, false);
            if (!ok) QV_LOG_ERROR << "qvSetDataTransferMode print error!";
        }
        if (!ok) {
            // A failure without a row to resend from ends the page; the asked row has to equal a
            // record's startRow for the jump back.
            if (resendRow == -1) return false;
            const auto again = std::find_if(records.begin(), records.end(),
                                            [&](const processDataStruct& r) { return r.startRow == resendRow; });
            if (again != records.end()) {
                i = static_cast<size_t>(again - records.begin());
                continue;
            }
        }
        pace(pauseMs(rec));
        ++i;
    }
    return true;
}

bool cPrinterV2::endJob() {
    setPrintLastError(true, 0, "no error!");
    // Cleared before the send: even when the print end fails, further copies are refused until the
    // next startJob.
    s_jobStarted.exchange(false);
    if (!qvSetPrintTerminal()) {
        QV_LOG_ERROR << "terminal print error!";
        return false;
    }
    return true;
}

// Raises the stop flag, waits for the printing thread to leave commitJob, then sends the print end
// from this thread. True means that printing has stopped, not that the printer accepted the print
// end.
bool cPrinterV2::stopPrint() {
    QV_LOG_INFO << "stopPrint begin";
    bool expected = false;
    // One stop waits at a time; a second one is refused.
    if (!s_jobStarted.load() || !s_stopRequested.compare_exchange_strong(expected, true)) {
        QV_LOG_INFO << "stopPrint return line 2561";
        return false;
    }
    // The wait grows with the page, at 500 ms a check: 480 rows give 2 * 10 + 6 = 26 checks or 13
    // seconds, and a page under 48 rows gets 3 seconds.
    const int checks = 2 * (m_pageRows / 48) + 6;
    for (int i = 0; i < checks; ++i) {
        Clock::sleepMs(kStopCheckMs);
        if (!s_printing.load()) {
            s_jobStarted.exchange(false);
            endJob();
            Clock::sleepMs(kStopSettleMs);
            // The request stays up through the settling second, so a commitJob called meanwhile
            // returns 0 instead of printing.
            s_stopRequested.exchange(false);
            setPrintLastError(true, 0, "no error!");
            QV_LOG_INFO << "stopPrint return line 2577";
            return true;
        }
    }
    QV_LOG_INFO << "stopPrint return line 2581";
    // Timed out: the request is withdrawn, the job stays started, and stopPrint can be called
    // again.
    s_stopRequested.exchange(false);
    return false;
}

// Waits for a counter that is neither 0 nor the last confirmed number. A zero is only noted in
// m_counterWasZero and polling goes on. A failed status query ends the wait at once with its own
// error record.
bool cPrinterV2::waitPageNumber(int* pageNumber, int seconds) {
    if (pageNumber) *pageNumber = -1;
    const int last = m_lastPageStatus[0] * 256 + m_lastPageStatus[1];
    m_counterWasZero = false;
    for (int poll = 0; poll < kPollsPerSecond * seconds; ++poll) {
        pace(kPollMs);
        uint8_t status[4] = {0, 0, 0, 0};
        if (!getPrinterPageStatus(status)) return false;
        const int number = status[0] * 256 + status[1];
        if (number == 0) m_counterWasZero = true;
        if (number != 0 && number != last) {
            std::memcpy(m_lastPageStatus.data(), status, 4);
            if (pageNumber) *pageNumber = number;
            return true;
        }
    }
    setPrintLastError(false, 22, "get page number timeout!");
    return false;
}

// Copies to credit for one counter step, at least 1 and otherwise no more than are left: from 5 to
// 7 with 2 left gives 2, with 1 left gives 1. Without an anchor, or when the counter did not rise
// (5 to 1), it is 1.
int cPrinterV2::copiesCounterMovedBy(bool anchored, int last, int page, int left) {
    if (!anchored || page <= last) return 1;
    return std::max(1, std::min(page - last, left));
}

bool cPrinterV2::getPrinterPageStatus(uint8_t* status) {
    const int r = askPageCounter(status);
    if (r == kSendOk) return true;
    if (r != kSendNoFrame) return false;  // the exchange's record stands
    if (status) std::memset(status, 0xFF, 4);
    setPrintLastError(false, 22, "printer command timeout!");
    platform::Console::line("error:getPrinterPageStatus timeout!");
    return false;
}

// Leaves the record of a silent printer to the caller. A refusal or port failure returns at once;
// silence is followed by a second's pause, while an answer of another length is asked again
// without one.
int cPrinterV2::askPageCounter(uint8_t* status) {
    std::vector<uint8_t> frame;
    const uint16_t word = 0xA3;
    const uint8_t one = 0x01;
    buildPacket(frame, &word, &one, 1);
    for (int attempt = 0; attempt < kStatusTries; ++attempt) {
        unsigned char reply[kRecvBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, kRecvBufferSize, 50, answerFor(frame));
        if (r == kSendRefused || r == kSendPortFailed) return r;
        if (r == kSendNoFrame) {
            Clock::sleepMs(kStatusRetryMs);
            continue;
        }
        if (reply[3] == 4) {
            if (status) std::memcpy(status, reply + 4, 4);
            return kSendOk;
        }
    }
    return kSendNoFrame;
}

// Asks directly rather than through getPrinterPageStatus, so silence yields nullopt without a
// timeout record that could hold up the page end. The high byte comes first: 01 02 is 258.
std::optional<int> cPrinterV2::counterBeforePageEnd() {
    uint8_t status[4] = {};
    if (askPageCounter(status) != kSendOk) return std::nullopt;
    return status[0] * 256 + status[1];
}
