// The third generation's page pipeline: the page goes once with its copy count when the printer
// prints pages of its length that way, else once per copy; then the sender waits until the
// printer's copy counter has counted the copies, handing each to the job lists.
#include <algorithm>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;

constexpr uint32_t kWaitMs = 30000;       // without progress, the printer is taken as stuck
constexpr uint32_t kReadyPollMs = 500;
constexpr uint32_t kCopyPollMs = 200;
// A page's records may go out this many times over in one pass, resends included: a printer
// that keeps asking for rows again must not hold the sender for ever.
constexpr size_t kSendsPerRecord = 4;

int recordRows(const processDataStruct& r) { return r.blankRows != 0 ? r.blankRows : r.repeatCount; }

void tooManyResends() {
    QV_LOG_ERROR << "too many resend requests!";
    cPrinter::setPrintLastError(false, 22, "too many resend requests!");
}

}  // namespace

bool cPrinterV3::sendRecord(const processDataStruct& rec, int fromRow, bool last, int* errorRow) {
    // A record resumed inside its run goes from that row with the rows it has left.
    const int skip = fromRow - rec.startRow;
    if (rec.blankRows != 0) {
        if (qvSetBlankRow(fromRow, rec.blankRows - skip, errorRow, last)) return true;
        QV_LOG_ERROR << "qvSetBlankRow print error!";
        return false;
    }
    const size_t stride = printRowStride(m_pageWidth);
    const unsigned char* row = m_pictureData + static_cast<size_t>(rec.startRow) * stride;
    if (qvSetDataTransferMode(fromRow, packDotCounts(rec), rec.repeatCount - skip, row, static_cast<int>(stride),
                              errorRow, last))
        return true;
    QV_LOG_ERROR << "qvSetDataTransferMode print error! errorLine:" << (errorRow ? *errorRow : -1);
    return false;
}

bool cPrinterV3::sendRecords(const std::vector<processDataStruct>& records) {
    size_t budget = kSendsPerRecord * records.size();
    size_t i = 0;
    int from = records.empty() ? 0 : records.front().startRow;
    while (i < records.size()) {
        if (budget-- == 0) {
            tooManyResends();
            return false;
        }
        int errorRow = -1;
        if (sendRecord(records[i], from, i + 1 == records.size(), &errorRow)) {
            if (++i < records.size()) from = records[i].startRow;
            continue;
        }
        // A pending error fails every further frame: the page is over.
        if (LastError::pending() || errorRow < 0) return false;
        // The printer wants the page again from errorRow: from that very row, inside its run.
        const auto at = std::find_if(records.begin(), records.end(), [&](const processDataStruct& r) {
            return errorRow >= r.startRow && errorRow < r.startRow + recordRows(r);
        });
        if (at == records.end()) {
            QV_LOG_ERROR << "resend row outside the page:" << errorRow;
            tooManyResends();
            return false;
        }
        i = static_cast<size_t>(at - records.begin());
        from = errorRow;
    }
    return true;
}

bool cPrinterV3::waitUntilReady() {
    const uint64_t start = Clock::tickMs();
    for (;;) {
        const int state = m_jobState.load();
        if (state == kStopped || state == kPaused) return false;
        PageStatus status{};
        if (!getPrinterPageStatus(status)) return false;
        if ((status[4] << 8 | status[5]) > m_hardwareInfo.readyThreshold) return true;
        if (Clock::tickMs() - start >= Clock::scaled(kWaitMs)) {
            // The page start that follows gives up at once on this record.
            setPrintLastError(false, 22, "Page do not change for 30s!");
            return true;
        }
        Clock::sleepMs(kReadyPollMs);
    }
}

int32_t cPrinterV3::commitJob(int32_t printPage, int32_t copies, std::string) {
    m_pageNumber = printPage;
    m_copiesCounted = 0;
    m_copiesAwaited = 0;
    m_pictureCount = 0;
    m_jobState.exchange(kRunning);
    if (s_stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        return m_pictureCount;
    }
    if (!m_pictureData) {
        QV_LOG_ERROR << "drawImage first!";
        setPrintLastError(false, 22, "drawImage first!");
        return m_pictureCount;
    }
    if (!s_jobStarted.load()) {
        QV_LOG_ERROR << "startJob first!";
        setPrintLastError(false, 22, "first startJob!");
        return m_pictureCount;
    }
    // Sizes and counts travel in 16-bit fields and a row in one frame: what they cannot carry
    // is refused before the printer hears of the page.
    if (m_pageWidth > kMaxField || static_cast<int64_t>(printRowStride(m_pageWidth)) > kMaxRowBytes) {
        setPrintLastError(false, 24, "wrong page size!");
        return m_pictureCount;
    }
    if (copies < 1 || copies > kMaxField) {
        setPrintLastError(false, -3, "copies out of range!");
        return m_pictureCount;
    }
    m_copiesAwaited = copies;
    const std::vector<processDataStruct> records = buildPrintRows(m_pictureData, m_pageRows, m_pageWidth);
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        QV_LOG_ERROR << "printer connect error!";
        return m_pictureCount;
    }
    bool startedPrint = false;
    if (m_jobStarted) {
        m_jobStarted = false;
        startedPrint = true;
        if (!qvSetPrintAllTime()) {
            QV_LOG_ERROR << "set all time print error!";
            return m_pictureCount;
        }
    }
    getPrinterHardwareInfo(m_hardwareInfo);  // a failure leaves the error that ends the pass
    const processDataStruct& lastRecord = records.back();
    const int rows = lastRecord.startRow + lastRecord.blankRows + lastRecord.repeatCount;
    const bool onePass = rows <= m_hardwareInfo.pageRowLimit;
    const int passes = onePass ? 1 : copies;
    for (int pass = 0; pass < passes; ++pass) {
        if (LastError::pending() || m_jobState.load() == kPaused) return m_pictureCount;
        if (pass == 0 && startedPrint && !waitUntilReady()) return m_pictureCount;
        if (!qvSetPagePrint()) {
            QV_LOG_ERROR << "set page print error!";
            return m_pictureCount;
        }
        if (!setPageInfo(m_pageRows, m_pageWidth, onePass ? copies : 1)) {
            QV_LOG_ERROR << "set page high error!";
            return m_pictureCount;
        }
        if (!sendRecords(records)) return m_pictureCount;
        if (!qvSetPageTerminal()) {
            QV_LOG_ERROR << "terminal page print error!";
            return m_pictureCount;
        }
        if (s_stopRequested.load()) QV_LOG_INFO << "cancle print";
    }
    // A wait cut short by an unreadable status ends like the page's other early ends, with the
    // printer's copy counter.
    return finalWait() ? m_copiesCounted : m_pictureCount;
}

bool cPrinterV3::finalWait() {
    uint64_t since = Clock::tickMs();
    for (;;) {
        PageStatus status{};
        if (!getPrinterPageStatus(status)) {
            QV_LOG_ERROR << "get page print status error!";
            // A printer that went away stays reported as such, not as a status error.
            if (LastError::code() != 23) setPrintLastError(false, 6, "print status error!");
            return false;
        }
        const int state = m_jobState.load();
        if (state == kStopped) {
            clearJobLists();
            return true;
        }
        const int before = m_copiesCounted;
        collectCopies(status);
        if (m_copiesCounted != before) since = Clock::tickMs();
        if (m_copiesCounted >= m_copiesAwaited) return true;
        if (status[6] != 0) {
            setPrinterStatusError(status[6]);
            return true;
        }
        if (LastError::pending() || state == kPaused) return true;
        Clock::sleepMs(kCopyPollMs);
        if (Clock::tickMs() - since >= Clock::scaled(kWaitMs)) {
            setPrintLastError(false, 22, "Page do not change for 30s!");
            return true;
        }
    }
}

bool cPrinterV3::updatePrintCount() {
    QV_LOG_INFO << "updatePrintCount";
    PageStatus status{};
    if (!getPrinterPageStatus(status)) return false;
    collectCopies(status);
    Clock::sleepMs(500);
    return true;
}
