// The K52 family's page job: each page goes out once with the printer's copy count, the printer
// reports every copy it prints, and a stop lets the copies under way be counted.
#include <algorithm>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/EpcExchange.h"
#include "src/printer/FrameSplitter.h"
#include "src/printer/HexText.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/k52Printer/Ck52Printer.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

using Job = CopyCountJob<Ck52Printer>;

// Sets the pace of waitPrintProgress: with at least 120 idle polls of 50 ms each, the wait for a
// next copy lasts about 6 s or more, read time not included.
constexpr uint32_t kPollMs = 50;
constexpr int kPollReadTimeoutMs = 15;
constexpr size_t kPollReadSize = 56;
constexpr int kMinIdlePolls = 120;
constexpr int kCopyCountTimeoutMs = 50;
constexpr int kCancelTimeoutMs = 50;
constexpr uint8_t kErrorReport = 0xDB;
// Two bytes of page number plus the 12 of kEpcBytes. takeReport compares the data length with this
// to tell whether a copy report carries an EPC.
constexpr size_t kEpcReportLength = 14;
constexpr size_t kEpcBytes = 12;
const char kHead[2] = {'\x55', '\x55'};
const char kTail[2] = {'\xAA', '\xAA'};

// The word holds the data length in its high byte and the command in its low byte: command 0x15
// with two data bytes gives 0x0215. One byte of length limits the data to 255 bytes.
std::vector<uint8_t> frameOf(uint8_t command, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    const uint16_t word = static_cast<uint16_t>((data.size() & 0xFF) << 8 | command);
    cPrinter::buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    return frame;
}

// Returns false so that a caller can log and give up in one statement. It leaves the last-error
// record alone, so the reason stored by the failed command survives.
bool failed(const char* line) {
    QV_LOG_ERROR << line;
    return false;
}

}  // namespace

bool Ck52Printer::startJob(int32_t, int32_t) {
    QV_LOG_INFO << "Ck52Printer::startJob begin";
    // takeReport skips a report whose number equals this one. A number left from the previous job
    // would swallow the new job's first copy if the two happened to match.
    m_lastPageNumber.store(0);
    QV_LOG_INFO << "Ck52Printer::startJob end";
    return true;
}

bool Ck52Printer::startPage() {
    std::lock_guard<std::mutex> lk(m_job.printMutex());
    return CqvPrinter::startPage();
}

bool Ck52Printer::drawImage(unsigned char* raster, int32_t rows, int32_t width) {
    std::lock_guard<std::mutex> lk(m_job.printMutex());
    // Only a log line: the call goes on to CqvPrinter::drawImage, whose result is returned.
    if (m_pictureData) QV_LOG_ERROR << "startPage first!";
    return CqvPrinter::drawImage(raster, rows, width);
}

// The steps in which this family differs from the shared job, as member pointers the job calls
// back. A nullptr, as for printStarted, means no step of its own at that point.
const Job::Row Ck52Printer::kJobRow = {.name = "Ck52Printer",
                                       .pageInStopLine = "cancel print",
                                       .failedCountEndsPrint = false,
                                       .pageHeadOpening = &Ck52Printer::dropOldReports,
                                       .printStarted = nullptr,
                                       .printEnding = &Ck52Printer::forgetLastPage,
                                       .sendPageBody = &Ck52Printer::sendRows,
                                       .countReportsMet = &Ck52Printer::countReportsMet,
                                       .waitPrintProgress = &Ck52Printer::waitPrintProgress,
                                       .sendStopPrint = &Ck52Printer::qvSetCanclePrint};

int32_t Ck52Printer::commitJob(int32_t printPage, int32_t printQuantity, std::string epc) {
    return m_job.commit(printPage, printQuantity, epc);
}

// Empties both places where a report can wait. The exchange lock stays held across the two, so no
// exchange on another thread can refill the inbox in between.
void Ck52Printer::dropOldReports() {
    // Reports left from an earlier page are not this page's.
    const auto exchange = exchangeLock();
    clearUnaskedReports();
    // May hold the first half of a frame, which would otherwise be joined to the new page's bytes.
    m_reportBuffer.clear();
}

// Sends each record in order, either as a run of blank rows or as one row with a repeat count, and
// stops at the first one that fails. The page end then is not sent.
bool Ck52Printer::sendRows() {
    const size_t stride = printRowStride(m_pageWidth);
    for (const processDataStruct& rec : buildPrintRows(m_pictureData, m_pageRows, m_pageWidth)) {
        if (rec.blankRows != 0) {
            if (!qvSetBlankRow(rec.startRow, rec.blankRows)) return failed("qvSetBlankRow print error!");
        } else {
            // This family takes the row's whole dot count, not the three packed parts.
            const int dots = rec.dotCounts[0] + rec.dotCounts[1] + rec.dotCounts[2];
            // The multiplication is done in size_t, so a long page cannot overflow an int.
            const unsigned char* row = m_pictureData + static_cast<size_t>(rec.startRow) * stride;
            if (!qvSetDataTransferMode(rec.startRow, dots, rec.repeatCount, row, static_cast<int>(stride)))
                return failed("qvSetDataTransferMode print error!");
        }
        rowPause(rec.repeatCount, rec.blankRows);
    }
    if (!qvSetPageTerminal()) return failed("terminal page print error!");
    return true;
}

bool Ck52Printer::qvSetPrintCount(int count) {
    QV_LOG_INFO << "print count:" << count;
    if (count < 0 || count > kMaxCopies) {
        setPrintLastError(false, -3, "print count out of range!");
        return false;
    }
    // High byte first: 300 copies travel as 0x01 0x2C.
    const auto frame = frameOf(0x15, {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
    // Zeroed because byte 4 is judged below: a reply too short to fill it reads as status 0, a
    // refusal.
    unsigned char reply[kReplySize] = {};
    const int r = qvPrintSendCommand(frame, reply, kReadSize, kCopyCountTimeoutMs, answerFor(frame));
    // No record is set here for these two results, unlike for a missing answer or status 0.
    if (r == kSendRefused || r == kSendPortFailed) return false;
    // An answer, or the no-support frame, whose data byte is judged as the status.
    if (r == kSendNoFrame || reply[4] == 0) {
        setPrintLastError(false, 22, "printer command timeout or refuse!");
        return false;
    }
    return true;
}

bool Ck52Printer::qvWriteEpc(const std::string& epc) {
    return EpcExchange::write(*this, epc, {"rfid timeout!", nullptr});
}

// No reply buffer is passed, so success means the bytes were written, not that printing has
// stopped. Copies under way are still reported afterwards.
void Ck52Printer::qvSetCanclePrint() {
    if (!writeCommand(frameOf(0xDA, {0x01}), nullptr, 0, kCancelTimeoutMs))
        setPrintLastError(false, 23, "send stop print error!");
}

bool Ck52Printer::endJob() { return m_job.end(); }

bool Ck52Printer::stopPrint() { return m_job.stop(); }

bool Ck52Printer::pausePrint() {
    stopPrint();
    return true;
}

int Ck52Printer::waitPrintProgress(int printPage, int copies, bool stopping, int start) {
    int count = start;
    // A page of 1000 rows allows 200 idle polls, about 10 s; up to 600 rows the minimum of 120
    // applies.
    const int idleLimit = std::max(kMinIdlePolls, m_pageRows / 5);
    for (int idle = 0;;) {
        Clock::sleepMs(kPollMs);
        try {
            // One poll holds the port alone; a query or a stop gets in between two polls, and a
            // report it reads comes back through the inbox.
            if (!readUnaskedReports(m_reportBuffer, kPollReadSize, Clock::portWaitMs(kPollReadTimeoutMs)))
                throw std::runtime_error("printer disconnect!");
        } catch (const std::exception& e) {
            // A lost port still returns the copies counted so far.
            Console::line(e.what());
            setPrintLastError(false, 23, "read pageNumber error!");
            return count;
        }
        bool counted = false;
        // One read can bring several frames, so the buffer is drained of complete ones; an
        // unfinished frame waits for the next poll.
        while (auto frame = takeNextFrame(&m_reportBuffer, kHead, kTail, kReportDataMax)) {
            const int before = count;
            if (takeReport(*frame, printPage, copies, count)) return count;
            counted = counted || count != before;
        }
        // Only a new copy restarts the wait: repeats, noise or resets from the printer do not.
        if (counted) {
            idle = 0;
            continue;
        }
        // Checked after the frames, so copies already read are counted before a cancel ends the
        // wait. A caller that is itself stopping passes true and keeps collecting.
        if (!stopping && m_jobState.load() == Job::kCancelling) {
            QV_LOG_INFO << "print state is cancel";
            return count;
        }
        if (idle >= idleLimit) {
            setPrintLastError(false, 22, "no pageNumber!");
            QV_LOG_INFO << "wait page number timeout";
            return count;
        }
        ++idle;
    }
}

// Works on reports already received and does not read the port. Its count starts at 0, so it
// belongs ahead of the wait; run later, it would number copies from 1 again.
void Ck52Printer::countReportsMet(int printPage, int copies) {
    const auto exchange = exchangeLock();
    takeUnaskedReports(m_reportBuffer);
    int count = 0;
    while (auto frame = takeNextFrame(&m_reportBuffer, kHead, kTail, kReportDataMax))
        if (takeReport(*frame, printPage, copies, count)) break;
}

bool Ck52Printer::takeReport(const std::vector<uint8_t>& f, int printPage, int copies, int& count) {
    switch (f[2]) {
    case kCopyReport: {
        // Without two data bytes there is no page number to read.
        if (f[3] < 2) return false;
        // High byte first: 0x01 0x2C is page 300.
        const int page = f[4] << 8 | f[5];
        if (page == m_lastPageNumber.load()) return false;  // the printer said it again
        ++count;
        m_lastPageNumber.store(page);
        // Each report carries its own label's EPC, or none.
        const std::string epc = f[3] == kEpcReportLength ? toHexString(&f[6], kEpcBytes) : std::string();
        QV_LOG_INFO << "push_back printCount " << count;
        pushPrintedCopy(count, printPage, m_pageRows / 12.0, epc);
        if (count != copies) return false;
        // Set at the report that reaches the requested number, whichever state was there before.
        m_jobState.exchange(Job::kAllCopies);
        QV_LOG_INFO << "Ck52Printer::waitPrintProgress end";
        return true;
    }
    case kErrorReport:
        // Must come first: the log line below reads the code from the last-error record.
        checkErrorReply(f.data());
        QV_LOG_ERROR << "----->error code:" << LastError::code();
        return true;
    case kResetReport:
        QV_LOG_INFO << "receive timeout reset command";
        return false;
    default:
        return false;
    }
}
