// The second-generation R7's pages: blank rows cut, the job's counts on its first page, the copy
// count sent once and the copies counted from the printer's page counter.
#include "src/printer/V2/R7Printer/tests/R7V2Bench.h"
#include "src/printer/V2/tests/CounterReadCases.h"
#include "tools/qvPrinterSim/SimCopyReports.h"

using qvsim::Bytes;

namespace {
class R7V2Job : public R7V2Bench {};
}  // namespace

// 20 blank rows above and 30 below the printed area: only the 50 printed rows go out, counted
// from the first printed row, and the printer rebuilds the page without its bottom rows.
TEST_F(R7V2Job, BlankRowsAboveAndBelowAreCut) {
    startR7();
    const int rows = 100, width = 96;
    const Bytes page = makeR7Page(rows, width, 20, 70);
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printPage(page, rows, width, 4, 2), 2);
    expectRecord(true, 0, "no error!");
    ASSERT_EQ(sent(0x1E), 1u);
    EXPECT_EQ(sim->frames(0x1E).front().data, (Bytes{0x00, 0x14}));
    EXPECT_EQ(sim->frames(0x13).front().data, (Bytes{0x00, 50, 0x00, 96}));
    EXPECT_EQ(sim->frames(0x15).front().data, (Bytes{0x00, 0x02}));
    // The first row frame is the raster's row 20, numbered 0.
    const auto rowsSent = sim->frames(0x85);
    ASSERT_FALSE(rowsSent.empty());
    EXPECT_EQ(Bytes(rowsSent.front().data.begin(), rowsSent.front().data.begin() + 2), (Bytes{0x00, 0x00}));
    EXPECT_EQ(Bytes(rowsSent.front().data.begin() + 6, rowsSent.front().data.end()),
              Bytes(page.begin() + 20 * 12, page.begin() + 21 * 12));
    // Sent once: the printer prints the copies itself.
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    const auto pages = sim->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rows, 70);
    EXPECT_TRUE(pages[0].data == Bytes(page.begin(), page.begin() + 70 * 12));
    EXPECT_TRUE(sim->problems().empty());
    const Done d = completed();
    EXPECT_EQ(d.copies, (std::vector<int>{1, 2}));
    EXPECT_EQ(d.pages, (std::vector<int>{4, 4}));
    EXPECT_EQ(d.lengths, (std::vector<double>{50 / 12.0, 50 / 12.0}));
    EXPECT_EQ(p->jobState(), 3);
    EXPECT_TRUE(p->endJob());
}

// The counter read at 0 in this print, then two copies shown at once (a poll that came late):
// both are counted, and the page ends with all of its copies.
TEST_F(R7V2Job, TwoCopiesAtTheFirstReportOfACounterReadAtZero) {
    // A pair every second (through the time scale): the first polls read the counter at 0.
    startR7([](qvsim::SimProfile& s) {
        s.reportForm = "pair";
        s.copyIntervalMs = 1000;
    });
    const Bytes page = makeR7Page(8, 16, 0, 8);
    ASSERT_TRUE(p->startJob(0, 4));
    EXPECT_EQ(printPage(page, 8, 16, 5, 4), 4);
    expectRecord(true, 0, "no error!");
    const Done d = completed();
    EXPECT_EQ(d.copies, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.pages, (std::vector<int>{5, 5, 5, 5}));
}

// Both copies printed before the wait's first poll: both are counted at once; the page does not
// wait for a copy the printer has already printed.
TEST_F(R7V2Job, CopiesAllPrintedBeforeTheFirstPoll) {
    const Bytes page = makeR7Page(8, 16, 0, 8);
    for (const auto& c : countercases::kLatePolls) {
        SCOPED_TRACE(c.name());
        startR7([&](qvsim::SimProfile& s) { c.apply(s); });
        ASSERT_TRUE(p->startJob(0, 2));
        EXPECT_EQ(printPage(page, 8, 16, 3, 2), 2);
        expectRecord(true, 0, "no error!");
        const Done d = completed();
        EXPECT_EQ(d.copies, (std::vector<int>{1, 2}));
        EXPECT_EQ(d.pages, (std::vector<int>{3, 3}));
        EXPECT_EQ(p->jobState(), 3);
        EXPECT_TRUE(p->endJob());
    }
}

// The counter read before the page end is the host's own question: a printer silent to it still
// has its page ended and both copies counted; an error frame to it leaves the page unended (-1,
// this class's failed page end).
TEST_F(R7V2Job, PrinterThatDoesNotAnswerTheCounterBeforeThePageEnd) {
    const Bytes page = makeR7Page(8, 16, 0, 8);
    for (const auto& c : countercases::kCounterReadFaults) {
        SCOPED_TRACE(c.fault);
        startR7();
        ASSERT_TRUE(p->startJob(0, 2));
        inject(c.fault);  // the page's first counter read is the one before its page end
        EXPECT_EQ(printPage(page, 8, 16, 3, 2), c.pageEnded ? 2 : -1);
        expectRecord(c.code == 0, c.code, c.text);
        EXPECT_EQ(sentOnce(0xE3).size(), c.pageEnded ? 1u : 0u);
        EXPECT_EQ(completed().copies.size(), c.pageEnded ? 2u : 0u);
    }
}

// The job's printed and total counts go with its first page only, after the print start; the
// counts travel as their low 16 bits.
TEST_F(R7V2Job, JobCountsOnTheFirstPage) {
    startR7();
    const Bytes page = makeR7Page(8, 16, 0, 8);
    ASSERT_TRUE(p->startJob(2, 3));
    EXPECT_EQ(printPage(page, 8, 16, 1, 1), 1);
    EXPECT_EQ(printPage(page, 8, 16, 2, 1), 1);
    const auto frames = sim->frames();
    const auto first = [&](uint8_t c) {
        return std::find_if(frames.begin(), frames.end(), [c](const qvsim::SimFrame& f) { return f.command == c; });
    };
    ASSERT_EQ(sentOnce(0x01).size(), 1u);
    ASSERT_EQ(sent(0x05), 1u);
    EXPECT_LT(first(0x01) - frames.begin(), first(0x05) - frames.begin());
    EXPECT_LT(first(0x05) - frames.begin(), first(0x03) - frames.begin());
    EXPECT_EQ(first(0x05)->data, (Bytes{0x00, 0x02, 0x00, 0x05}));
    sim->clearRecords();
    EXPECT_TRUE(p->sendCount(70000, 5));
    ASSERT_EQ(sent(0x05), 1u);
    EXPECT_EQ(sim->frames(0x05).front().data, (Bytes{0x11, 0x70, 0x11, 0x75}));
}

// The page counter goes on from page to page within a job: the second page's three copies are
// the printer's pages 7, 8 and 9, each listed once however often the counter shows it.
TEST_F(R7V2Job, CopiesFromThePageCounter) {
    startR7();
    const Bytes page = makeR7Page(24, 32, 2, 20);
    ASSERT_TRUE(p->startJob(0, 9));
    EXPECT_EQ(printPage(page, 24, 32, 1, 6), 6);
    completed();
    const int remain = p->remainCount();
    EXPECT_EQ(printPage(page, 24, 32, 2, 3), 3);
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(p->pictureCount(), 9);
    EXPECT_EQ(p->remainCount(), remain - 3);
    const Done d = completed();
    EXPECT_EQ(d.copies, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d.pages, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(sentOnce(0x15).size(), 2u);
    EXPECT_EQ(sim->frames(0x15).back().data, (Bytes{0x00, 0x03}));
    EXPECT_EQ(sim->frames(0xE3).size(), 2u);  // each page sent once
}

// A printer that stops after two of three copies: the two are listed and the page ends when
// the counter has shown nothing new for the wait's time.
TEST_F(R7V2Job, PrinterStopsAfterTwoCopies) {
    startR7([](qvsim::SimProfile& s) { s.stallAfterCopies = 2; });
    const Bytes page = makeR7Page(24, 32, 0, 24);
    ASSERT_TRUE(p->startJob(0, 3));
    const int remain = p->remainCount();
    EXPECT_EQ(printPage(page, 24, 32, 1, 3), 2);
    expectRecord(false, 22, "get page number timeout!");
    EXPECT_EQ(p->remainCount(), remain - 2);
    EXPECT_EQ(completed().copies, (std::vector<int>{1, 2}));
}

// Calls out of order and counts the copy field cannot carry are refused before any frame.
TEST_F(R7V2Job, RefusedBeforeSending) {
    startR7();
    const Bytes page = makeR7Page(8, 16, 0, 8);
    resetRecord();
    EXPECT_EQ(printPage(page, 8, 16, 1, 1), 0);
    expectRecord(false, 22, "first startJob!");
    ASSERT_TRUE(p->startJob(0, 1));
    resetRecord();
    EXPECT_TRUE(p->startPage());
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    EXPECT_TRUE(p->drawImage(mallocCopy(page), 8, 16));
    EXPECT_FALSE(p->drawImage(mallocCopy(page), 8, 16));
    expectRecord(false, 22, "startPage first!");
    for (int copies : {65536, -1}) {
        resetRecord();
        EXPECT_EQ(p->commitJob(1, copies, ""), 0);
        expectRecord(false, -3, "print count out of range!");
    }
    EXPECT_TRUE(sim->frames().empty());
    // A stop being written: the page is not printed, and nothing says it was.
    TestR7V2::raiseStop();
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    EXPECT_FALSE(TestR7V2::printing());
    EXPECT_TRUE(sim->frames().empty());
}

// A copy count the printer refuses (status 0) fails the page with a record saying so, for a
// printed page and for a blank one alike; nothing of the page's rows follows.
TEST_F(R7V2Job, RefusedCopyCountIsRecorded) {
    const struct {
        const char* what;
        Bytes page;
        int result;
    } cases[] = {
        {"printed page", makeR7Page(8, 16, 0, 8), 0},
        {"blank page", Bytes(8 * 2, 0), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startR7();
        ASSERT_TRUE(p->startJob(0, 1));
        inject("refuse:15");
        EXPECT_EQ(printPage(c.page, 8, 16, 1, 2), c.result);
        expectRecord(false, 22, "printer command timeout or refuse!");
        EXPECT_EQ(sent(0x15), 1u);
        EXPECT_EQ(sent(0x84) + sent(0x85) + sent(0xE3), 0u);
    }
}

// A copy report that comes late, just before the printer's word at the 200-row mark, goes to
// the report inbox and is not taken for that word: the page goes on and prints whole.
TEST_F(R7V2Job, LateCopyReportAtThe200RowMark) {
    startR7();
    const int rows = 300, width = 96;
    const Bytes page = makeR7Page(rows, width, 0, rows);
    ASSERT_TRUE(p->startJob(0, 1));
    qvsim::SimFault late;
    late.kind = qvsim::SimFault::Kind::Stale;
    late.command = 0x85;
    late.bytes = qvsim::SimCopyReports::report(7, {});
    sim->inject(late);
    EXPECT_EQ(printPage(page, rows, width, 1, 1), 1);
    expectRecord(true, 0, "no error!");
    EXPECT_FALSE(consoleHas("qvSetDataTransferMode fail!"));
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    EXPECT_TRUE(sim->pages().front().data == page);
    EXPECT_EQ(completed().copies, (std::vector<int>{1}));
}
