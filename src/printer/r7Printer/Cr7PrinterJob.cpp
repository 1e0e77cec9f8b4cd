// The R7's page pipeline: the page is shaped (blank top cut and counted, blank bottom dropped,
// sparse rows as dot positions, a dotless page as the fixed blank page) and sent once per copy;
// and the R7's own commands (label total, blank-top count, dot-position row).
#include <cstring>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/PrintDataEncoder.h"
#include "src/printer/R7BlankPage.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7Printer/R7Commands.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

using Page = R7BlankPage;
// The positions share one frame with the row's six head bytes.
constexpr size_t kMaxPositionBytes = cPrinter::kMaxRowBytes;

constexpr auto frameOf = &CommandFrame::of;

constexpr auto be16 = &CommandFrame::be16;

// All dots of the row over its three partial counts, which decides how the row is sent: 10 + 20 +
// 11 = 41 goes as dot positions, 10 + 20 + 12 = 42 as full row data.
int dotsOf(const processDataStruct& r) { return r.dotCounts[0] + r.dotCounts[1] + r.dotCounts[2]; }

}  // namespace

// Only stores the total; openPage sends it with the job's first page. The command carries 16 bits,
// so a total of 65537 would reach the printer as 1.
bool Cr7Printer::startJob(int32_t pageCounter, int32_t pagesLeft) {
    m_jobTotal = pagesLeft;
    return CqvPrinter::startJob(pageCounter, pagesLeft);
}

std::vector<uint8_t> Cr7Printer::encodeDotPositions(const unsigned char* row, int bytes) {
    std::vector<uint8_t> out;
    if (!row || bytes <= 0) return out;
    for (int i = 0; i < bytes; ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (row[i] & (0x80 >> bit)) {
                // The highest bit of a byte is its leftmost dot. The bytes 80 01 hold dots 0 and
                // 15 and give 00 00 00 0F; dot 300 sits in byte 37 under mask 0x08 and gives 01
                // 2C.
                const int dot = i * 8 + bit;
                out.push_back(static_cast<uint8_t>((dot >> 8) & 0xFF));
                out.push_back(static_cast<uint8_t>(dot & 0xFF));
            }
    return out;
}

bool Cr7Printer::sendCount(int total) { return r7::sendTotals(*this, {total}, gen1::Sink::Stdout); }

bool Cr7Printer::qvSendEmtyRowCount(int count) { return r7::sendBlankTopCount(*this, count, gen1::Sink::Stdout); }

// The dot count is sent as given and not compared with the positions, so the caller must derive
// both from the same row, as commitJob does. Arguments out of range are refused before a frame is
// built.
bool Cr7Printer::qvSetPostionTransferMode(int rowIndex, int dotCount, int repeat,
                                          const std::vector<uint8_t>& positions) {
    if (rowIndex < 0 || dotCount < 0 || rowIndex > kMaxRows) {
        Console::line("row and column index must be > 0");
        return false;
    }
    // The repeat count travels in one byte, and 0 would stand for no row at all.
    if (repeat < 1 || repeat > 255) {
        Console::line("send times must be > 1");
        return false;
    }
    if (positions.size() > kMaxPositionBytes || dotCount > 0xFFFFFF) {
        Console::line("row length out of range!");
        return false;
    }
    // Six head bytes come before the positions: row (2), dot count (3), repeat (1). Row 300 with
    // dots 0 and 15, repeated 3 times, becomes 01 2C 00 00 02 03 00 00 00 0F.
    std::vector<uint8_t> data = be16(rowIndex);
    data.push_back(static_cast<uint8_t>((dotCount >> 16) & 0xFF));
    data.push_back(static_cast<uint8_t>((dotCount >> 8) & 0xFF));
    data.push_back(static_cast<uint8_t>(dotCount & 0xFF));
    data.push_back(static_cast<uint8_t>(repeat));
    data.insert(data.end(), positions.begin(), positions.end());
    // At a mark: stale bytes dropped first, the word read up to 10 times 500 ms apart, an error
    // word written to standard output. No look at a pending error before the frame.
    return sendRowFrame(frameOf(0x83, data), rowIndex + repeat, {500, 10, 500, true, true}, false);
}

// Call it only once the page end has been accepted. The counter goes up before the report, so the
// first copy is reported as 1, and the same counter is what commitJob and printEmpty return.
void Cr7Printer::copyPrinted(int32_t printPage, double lengthMm) {
    ++m_pictureCount;
    pushPrintedCopy(m_pictureCount, printPage, lengthMm);
}

bool Cr7Printer::openPage() {
    if (!qvSetConnect()) {
        setPrintLastError(false, 23, "printer connect error!");
        Console::line("printer connect error!");
        return false;
    }
    // This is the object's own first-page mark, not the shared flags().jobStarted that commitJob
    // tests. It is lowered before the commands go out, so the print start and total are tried on
    // one page per job, while the handshake above runs for each page.
    if (m_jobStarted) {
        m_jobStarted = false;
        if (!qvSetPrintAllTime() || !sendCount(m_jobTotal)) {
            Console::line("set all time print error!");
            return false;
        }
    }
    return true;
}

int32_t Cr7Printer::printEmpty(int32_t printPage, int32_t printQuantity) {
    m_pictureCount = 0;
    Console::line("printEmpty");
    // Set before anything is sent, so that a stop sizes its wait by the blank page and not by the
    // page printed before it.
    m_printedRows = Page::kRows;
    if (!openPage()) return m_pictureCount;
    for (int copy = 1; copy <= printQuantity; ++copy) {
        if (!qvSetPagePrint()) {
            Console::line("set page print error!");
            return m_pictureCount;
        }
        qvSendEmtyRowCount(Page::kTopRows);
        if (!qvSetPageHigh(Page::kRows)) {
            Console::line("set page high error!");
            return m_pictureCount;
        }
        if (!qvSetBlankRow(0, Page::kRows)) {
            Console::line("qvSetBlankRow print error!");
            return m_pictureCount;
        }
        if (!qvSetPageTerminal()) {
            Console::line("terminal page print error!");
            return m_pictureCount;
        }
        copyPrinted(printPage, Page::kFirstGenerationMm);
        // Looked at after the copy has been counted: a stop that arrives during copy 2 of 5, with
        // that copy still completing, returns 2.
        if (flags().stopRequested.load()) {
            jobFailed("cancle print");
            return m_pictureCount;
        }
    }
    return m_pictureCount;
}

// Refusals come first, then trimming, then the handshake, and only then the copies. Trimming and
// row records are worked out once and reused for each copy. With a quantity of 0 the page is still
// opened, but no copy is sent and 0 is returned.
int32_t Cr7Printer::commitJob(int32_t printPage, int32_t printQuantity, std::string) {
    m_pictureCount = 0;
    if (flags().stopRequested.load()) {
        QV_LOG_INFO << "cancel print";
        flags().printing.exchange(false);
        return 0;
    }
    if (!m_pictureData) {
        setPrintLastError(false, 22, "drawImage first!");
        return 0;
    }
    if (!flags().jobStarted.load()) {
        setPrintLastError(false, 22, "first startJob!");
        return 0;
    }
    flags().printing.exchange(true);
    const size_t stride = printRowStride(m_pageWidth);
    // The stored page keeps its height for later copies.
    const TrimmedPage page = trimBlankRows(m_pictureData, m_pageRows, m_pageWidth);
    if (page.rows == 0) {
        flags().printing.exchange(false);
        return printEmpty(printPage, printQuantity);
    }
    const int top = page.top, rows = page.rows;
    const std::vector<processDataStruct>& records = page.records;
    // Record rows count from the first printed row, not from the top of the stored page. If dots
    // run from row 20 to row 79, top is 20, rows is 60, and a record with startRow 0 reads stored
    // row 20.
    const unsigned char* printed = m_pictureData + static_cast<size_t>(top) * stride;
    m_printedRows = rows;
    if (!openPage()) {
        // openPage has already written its reason to the console, so no text is passed here.
        jobFailed(nullptr);
        return 0;
    }
    for (int copy = 1; copy <= printQuantity; ++copy) {
        if (!qvSetPagePrint()) {
            jobFailed("set page print error!");
            return m_pictureCount;
        }
        qvSendEmtyRowCount(top);  // a refusal does not stop the page
        if (!qvSetPageHigh(rows)) {
            jobFailed("set page high error!");
            return m_pictureCount;
        }
        for (const processDataStruct& rec : records) {
            const unsigned char* row = printed + static_cast<size_t>(rec.startRow) * stride;
            // Blank runs must be tested first: they have no dots, so the dot count below would
            // send them as dot positions.
            if (rec.blankRows != 0) {
                if (!qvSetBlankRow(rec.startRow, rec.blankRows)) {
                    jobFailed("qvSetBlankRow print error!");
                    return m_pictureCount;
                }
            } else if (dotsOf(rec) >= kPositionRowDots) {
                if (!qvSetDataTransferMode(rec.startRow, packDotCounts(rec), rec.repeatCount, row,
                                           static_cast<int>(stride))) {
                    jobFailed("qvSetDataTransferMode print error!");
                    return m_pictureCount;
                }
            } else if (!qvSetPostionTransferMode(rec.startRow, dotsOf(rec), rec.repeatCount,
                                                 encodeDotPositions(row, static_cast<int>(stride)))) {
                jobFailed("qvSetPostionTransferMode print error!");
                return m_pictureCount;
            }
            rowPause(rec.repeatCount, rec.blankRows);
        }
        if (!qvSetPageTerminal()) {
            jobFailed("terminal page print error!");
            return m_pictureCount;
        }
        // The reported length covers the trimmed rows only: 600 rows make 600 / 12.0 = 50 mm,
        // however much blank space was cut.
        copyPrinted(printPage, rows / Page::kRowsPerMm);
        if (flags().stopRequested.load()) {
            jobFailed("cancle print");
            return m_pictureCount;
        }
    }
    flags().printing.exchange(false);
    return m_pictureCount;
}
