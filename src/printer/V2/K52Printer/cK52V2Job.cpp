// The K52 family's page job on the second generation: each page goes out once with the
// printer's copy count, the printer counts the copies on its page counter, and a stop cancels the
// copies not yet begun and lets the one under way be counted.
#include <algorithm>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/EpcExchange.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/V2/V2CommandRows.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using namespace v2rows;

using Job = CopyCountJob<cK52V2>;
// A pause leaves the print started: the next page goes without a print start.
constexpr int kPaused = 6;

constexpr int kPageNumberSeconds = 30;
// After a cancel only the copy under way is still to come: a printer that reports nothing more
// within this wait has stopped.
constexpr int kStopCountSeconds = 2;

using Retry = cPrinterV2::RetryCommand;

// The page commands that this family answers its own way.
const Retry kPagePrint = {.command = 0x03,
                          .tries = 35,
                          .timeoutMs = 50,
                          .pendingTest = true,
                          .firstLine = none,
                          .failLine = none,
                          .failRecord = noRecord,
                          .timeoutLine = none,
                          .timeoutPauseMs = 100,
                          .refuseLine = none,
                          .refusePauseMs = 100,
                          .refuseRecord = noRecord,
                          .allowLine = none,
                          .statusTest = true,
                          .acceptTwo = false,
                          .successRecord = false,
                          .noSupportRetries = false,
                          .finalRecord = rec(22, "printer command timeout or refuse!"),
                          .finalLine = error("error:qvSetPagePrint printer error!")};
const Retry kPageSize = {.command = 0x13,
                         .tries = 5,
                         .timeoutMs = 50,
                         .pendingTest = true,
                         .firstLine = none,
                         .failLine = none,
                         .failRecord = noRecord,
                         .timeoutLine = none,
                         .timeoutPauseMs = 100,
                         .refuseLine = none,
                         .refusePauseMs = 100,
                         .refuseRecord = noRecord,
                         .allowLine = none,
                         .statusTest = true,
                         .acceptTwo = false,
                         .successRecord = false,
                         .noSupportRetries = false,
                         .finalRecord = rec(22, "printer command timeout or refuse!"),
                         .finalLine = error("error:qvSetPageHigh printer error!"),
                         .abortStatus = 0x0D,
                         .abortRecord = rec(29, "RFID tag detected but EPC instruction not sent!")};
const Retry kPageTerminal = {.command = 0xE3,
                             .tries = 35,
                             .timeoutMs = 15,
                             .pendingTest = true,
                             .firstLine = info("页结束"),
                             .failLine = none,
                             .failRecord = noRecord,
                             .timeoutLine = info("页结束超时"),
                             .timeoutPauseMs = 100,
                             .refuseLine = info("页结束拒绝"),
                             .refusePauseMs = 100,
                             .refuseRecord = noRecord,
                             .allowLine = info("页结束允许"),
                             .statusTest = true,
                             .acceptTwo = false,
                             .successRecord = false,
                             .noSupportRetries = false,
                             .finalRecord = rec(22, "qvSetPageTerminal timeout!"),
                             .finalLine = error("qvSetPageTerminal printer timeout!")};

bool failed(const char* line) {
    QV_LOG_ERROR << line;
    return false;
}

void pace(int ms) {
    Clock::beginHighResolution();
    Clock::sleepMs(static_cast<uint32_t>(ms));
    Clock::endHighResolution();
}

}  // namespace

bool cK52V2::qvSetPagePrint() { return runRetry(kPagePrint, {0x01}); }
bool cK52V2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, kPageSize, ""); }
bool cK52V2::qvSetPageTerminal() { return runRetry(kPageTerminal, {0x01}); }

bool cK52V2::startJob(int32_t, int32_t) {
    m_lastPageStatus.fill(0xFF);  // the first page report counts as new
    QV_LOG_INFO << "cK52V2::startJob begin";
    counterForgotten();
    m_jobStarted = true;
    QV_LOG_INFO << "cK52V2::startJob end";
    return true;
}

const Job::Row cK52V2::kJobRow = {.name = "cK52V2",
                                  .pageInStopLine = nullptr,
                                  .failedCountEndsPrint = true,
                                  .pageHeadOpening = nullptr,
                                  .printStarted = &cK52V2::counterForgotten,
                                  .printEnding = &cK52V2::counterForgotten,
                                  .sendPageBody = &cK52V2::sendPageBody,
                                  .waitPrintProgress = &cK52V2::waitPrintProgress,
                                  .sendStopPrint = &cK52V2::sendStopPrint};

int32_t cK52V2::commitJob(int32_t printPage, int32_t printQuantity, std::string epc) {
    return m_job.commit(printPage, printQuantity, epc);
}

void cK52V2::counterForgotten() {
    // Not every printer starts its counter again at a print start: only the print's first
    // report says where it stands.
    m_lastPageNumber.store(0);
    m_counterKnown.store(false);
}

bool cK52V2::sendPageBody() {
    if (!sendRows()) {
        // The printer keeps its print start; only a failed page head starts again from it.
        s_printing.exchange(false);
        return false;
    }
    // Where the counter stands before the copies: a wait whose first poll comes late then
    // counts every copy already printed.
    if (const std::optional<int> counter = counterBeforePageEnd()) {
        m_lastPageNumber.store(*counter);
        m_counterKnown.store(true);
    }
    if (!qvSetPageTerminal()) return failed("terminal page print error!");
    return true;
}

bool cK52V2::sendRows() {
    // The encoder, the row offsets and the row length all use the image's own row stride.
    const size_t stride = printRowStride(m_pageWidth);
    const std::vector<processDataStruct> records = buildPrintRows(m_pictureData, m_pageRows, m_pageWidth);
    // A printer that asks for rows again and again would hold the page for ever.
    const size_t maxSends = records.size() * kRowSendsPerRecord;
    size_t sends = 0;
    for (size_t i = 0; i < records.size();) {
        const processDataStruct& rec = records[i];
        if (++sends > maxSends) {
            setPrintLastError(false, 22, "too many resend requests!");
            return failed("too many resend requests!");
        }
        const bool lastRun = i + 1 == records.size();
        int resendRow = -1;
        bool ok;
        if (rec.blankRows > 0) {
            ok = qvSetBlankRow(rec.startRow, rec.blankRows, &resendRow, lastRun);
            if (!ok) QV_LOG_ERROR << "qvSetBlankRow print error!";
        } else {
            // This family takes the row's whole dot count, not the three parts packed.
            const int dots = rec.dotCounts[0] + rec.dotCounts[1] + rec.dotCounts[2];
            const unsigned char* row = m_pictureData + static_cast<size_t>(rec.startRow) * stride;
            ok = qvSetDataTransferMode(rec.startRow, dots, rec.repeatCount, row, static_cast<int>(stride), &resendRow,
                                       lastRun);
            if (!ok) QV_LOG_ERROR << "qvSetDataTransferMode print error!";
        }
        if (!ok) {
            if (resendRow == -1) return false;
            const auto again = std::find_if(records.begin(), records.end(),
                                            [&](const processDataStruct& r) { return r.startRow == resendRow; });
            if (again != records.end()) {
                i = static_cast<size_t>(again - records.begin());
                continue;
            }
        }
        pace(std::max(1, rec.blankRows / 3 + rec.repeatCount / 3));
        ++i;
    }
    return true;
}

int cK52V2::waitPrintProgress(int printPage, int copies, bool stopping, int count) {
    for (;;) {
        // A stop's count: the copies the printer was told are all counted already.
        if (stopping && count >= copies) return count;
        const bool success = LastError::success();
        const int code = LastError::code();
        const std::string text = LastError::text();
        int pageNumber = -1;
        if (!waitPageNumber(&pageNumber, stopping ? kStopCountSeconds : kPageNumberSeconds)) {
            // After a cancel, silence means the printer has stopped: no failure.
            if (stopping) setPrintLastError(success, code, text);
            return count;
        }
        // A counter seen at 0 in this print counts from none: it is anchored at 0.
        if (m_counterWasZero && !m_counterKnown.load()) {
            m_lastPageNumber.store(0);
            m_counterKnown.store(true);
        }
        const int last = m_lastPageNumber.load();
        if (pageNumber == last) continue;
        const int advance = copiesCounterMovedBy(m_counterKnown.load(), last, pageNumber, copies - count);
        m_lastPageNumber.store(pageNumber);
        m_counterKnown.store(true);
        for (int i = 0; i < advance; ++i) copyCounted(++count, printPage);
        if (count == copies) {
            // A stop that came meanwhile keeps its state: the stop waits for it to fall to 0.
            int awaiting = Job::kAwaitingCopies;
            m_jobState.compare_exchange_strong(awaiting, Job::kAllCopies);
            QV_LOG_INFO << "cK52V2::waitPrintProgress end";
            return count;
        }
        // A stop's count goes on for the copies the printer still reports, up to the page's.
        if (!stopping && m_jobState.load() == Job::kCancelling) {
            QV_LOG_INFO << "print state is cancel";
            return count;
        }
    }
}

void cK52V2::copyCounted(int count, int printPage) {
    QV_LOG_INFO << "push_back printCount " << count;
    pushPrintedCopy(count, printPage, m_pageRows / 12.0);
}

bool cK52V2::endJob() { return m_job.end(); }

bool cK52V2::stopPrint() { return m_job.stop(); }

bool cK52V2::pausePrint() {
    stopPrint();
    m_jobState.exchange(kPaused);
    return true;
}

void cK52V2::sendStopPrint() {
    std::vector<uint8_t> frame;
    const uint16_t word = 0xDA;
    const uint8_t one = 0x01;
    buildPacket(frame, &word, &one, 1);
    if (!writeCommand(frame, nullptr, 0, 50)) setPrintLastError(false, 23, "send stop print error!");
}

bool cK52V2::qvWriteEpc(const std::string& epc) {
    return EpcExchange::write(*this, epc,
                              {"qvSetDiscannnect timeout!", "error:qvSetDiscannnect->qvPrintSendCommand error!"});
}
