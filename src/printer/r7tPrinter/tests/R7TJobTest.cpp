// Pages through the R7T class to the simulated R7T: the page sent once with its copy count, the
// printer's copy reports (also when they come spoiled), the page shape, the blank page, the
// totals, the limits and the printer-side stop.
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/r7tPrinter/tests/R7TBench.h"

namespace {

using R = qvsim::SimProfile::Reports;

class R7TFlags : public CR7TPrinter {
public:
    bool printing() { return flags().printing.load(); }
};

class K40Stop : public Ck40Printer {
public:
    void request(bool on) { flags().stopRequested.exchange(on); }
};

}  // namespace

// Three copies, one report a read: lists 1, 2, 3 with the page and its length; the first
// report's counter is returned; the page went once with 15(3) and is rebuilt equal.
TEST_F(R7TBench, ThreeCopiesCountedByThePrinter) {
    startR7T();
    const Bytes page = bandPage(120, 64, 0, 0);
    ASSERT_TRUE(p->startJob(0, 3));
    EXPECT_EQ(printPage(page, 120, 64, 4, 3), 1);
    expectRecord(true, 0, "no error!");
    const Done d = done();
    EXPECT_EQ(d.copies, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(d.pages, std::vector<int>({4, 4, 4}));
    EXPECT_EQ(d.lengths, std::vector<double>({10.0, 10.0, 10.0}));
    EXPECT_EQ(dataOf(0x15), std::vector<Bytes>({{0x00, 0x03}}));
    EXPECT_EQ(dataOf(0x13), std::vector<Bytes>({{0x00, 120, 0x00, 64}}));
    const auto pages = sim->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rows, 120);
    EXPECT_EQ(pages[0].data, page);
    EXPECT_TRUE(sim->problems().empty()) << sim->problems().front();
}

// However the reports arrive, each copy is counted once; a printer that stops reporting (or
// talks only noise) ends the page at the silence limit with the count so far; an error frame
// among the reports ends it at once with the printer's error.
TEST_F(R7TBench, ReportsAsThePrinterSendsThem) {
    struct Case {
        R reports;
        int copies;
        std::vector<int> counted;
        int result;
        int code;
        const char* text;
        // The reports may come in the page end's own read (a host that reads late): an error
        // frame among them refuses the page end then (-1); the copies reported before it count
        // all the same.
        bool pageEndMayBeRefused = false;
    } const cases[] = {
        {R::TwoInOneWrite, 5, {1, 2, 3, 4, 5}, 1, 0, "no error!"},
        {R::SplitFrames, 3, {1, 2, 3}, 1, 0, "no error!"},
        {R::NoiseBetween, 3, {1, 2, 3}, 1, 0, "no error!"},
        {R::Withheld, 2, {}, 0, 22, "no pageNumber!"},
        {R::EndlessNoise, 3, {1}, 1, 22, "no pageNumber!"},
        {R::ErrorAmong, 3, {1}, 1, 2, "No paper", true},
    };
    const Bytes page = bandPage(40, 32, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reports));
        startR7T([&](qvsim::SimProfile& s) { s.reports = c.reports; });
        ASSERT_TRUE(p->startJob(0, c.copies));
        const int result = printPage(page, 40, 32, 1, c.copies);
        EXPECT_EQ(LastError::code(), c.code);
        EXPECT_EQ(LastError::text(), c.text);
        EXPECT_EQ(done().copies, c.counted);
        if (!(c.pageEndMayBeRefused && result == -1)) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// A copy reported before the printer's error counts however the host reads it: here the report
// and the error come in the page end's own read, which the error refuses (-1).
TEST_F(R7TBench, CopyReportedBeforeAnErrorInThePageEndsRead) {
    startR7T([](qvsim::SimProfile& s) { s.reports = R::Withheld; });
    qvsim::SimFault f;
    f.kind = qvsim::SimFault::Kind::Replace;
    f.command = 0xE3;
    for (const Bytes& b : {qvsim::SimFrame::build(0xE4, {1}), qvsim::SimFrame::build(0xE0, {0, 1}),
                           qvsim::SimFrame::build(0xDB, {2})})
        f.bytes.insert(f.bytes.end(), b.begin(), b.end());
    sim->inject(f);
    ASSERT_TRUE(p->startJob(0, 3));
    const int result = printPage(bandPage(40, 32, 0, 0), 40, 32, 1, 3);
    EXPECT_EQ(LastError::code(), 2);
    EXPECT_EQ(LastError::text(), "No paper");
    EXPECT_EQ(done().copies, std::vector<int>({1}));
    EXPECT_EQ(result, -1);
}

// 40 blank rows on top and 25 below: 1E(40), 13 with the height less 65 and the width, rows
// counted from the first printed row; the simulator rebuilds the page with the 40 on top.
TEST_F(R7TBench, BlankRowsCutAboveAndBelow) {
    startR7T();
    const Bytes page = bandPage(300, 48, 40, 25);
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 300, 48, 1, 1), 1);
    EXPECT_EQ(dataOf(0x1E), std::vector<Bytes>({{0x00, 40}}));
    EXPECT_EQ(dataOf(0x13), std::vector<Bytes>({{0x00, 235, 0x00, 48}}));
    const auto rows = sim->frames(0x85);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].data[0] << 8 | rows[0].data[1], 0);
    const auto pages = sim->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rows, 275);
    EXPECT_EQ(pages[0].data, Bytes(page.begin(), page.begin() + 275 * 6));
    EXPECT_EQ(done().lengths, std::vector<double>({235 / 12.0}));
}

// A page without any dot: page start, 1E(30), 13(60, 30), 15, 84(0, 60), E3, then the reports;
// the job's totals go first and carry the job's printed count.
TEST_F(R7TBench, BlankPage) {
    startR7T();
    ASSERT_TRUE(p->startJob(7, 3));
    EXPECT_EQ(printPage(Bytes(20 * 4, 0), 20, 32, 2, 2), 1);
    std::vector<std::pair<uint8_t, Bytes>> got;
    for (const auto& f : framesOnce())
        if (f.command != 0xC1 && f.command != 0x01) got.push_back({f.command, f.data});
    const std::vector<std::pair<uint8_t, Bytes>> want = {
        {0x05, {0x00, 0x07, 0x00, 0x0A}}, {0x03, {0x01}},          {0x1E, {0x00, 30}},
        {0x13, {0x00, 60, 0x00, 30}},     {0x15, {0x00, 0x02}},    {0x84, {0x00, 0x00, 60}},
        {0xE3, {0x01}},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(done().copies, std::vector<int>({1, 2}));
}

// A blank page the printer never began (no handshake) fails with -1 and its record, as any
// other page does, not with the copy number the printer last reported.
TEST_F(R7TBench, BlankPageWithoutAHandshake) {
    startR7T();
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("silence:c1:1000"));
    EXPECT_EQ(printPage(Bytes(20 * 4, 0), 20, 32, 1, 1), -1);
    expectRecord(false, 23, "printer connect error!");
    EXPECT_EQ(sent(0x03), 0u);
}

// The totals go once per job, each field as its low 16 bits.
TEST_F(R7TBench, TotalsOnTheFirstPage) {
    struct Case {
        int printed, remain;
        Bytes data;
    } const cases[] = {{5, 10, {0x00, 0x05, 0x00, 0x0F}}, {70000, 0, {0x11, 0x70, 0x11, 0x70}},
                       {65535, 1, {0xFF, 0xFF, 0x00, 0x00}}};
    const Bytes page = bandPage(10, 16, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        startR7T();
        ASSERT_TRUE(p->startJob(c.printed, c.remain));
        EXPECT_EQ(printPage(page, 10, 16, 1, 1), 1);
        EXPECT_EQ(printPage(page, 10, 16, 2, 1), 1);
        EXPECT_EQ(dataOf(0x05), std::vector<Bytes>({c.data}));
    }
}

// A copy count the 16-bit field cannot carry is refused before any frame.
TEST_F(R7TBench, CopiesOutOfRange) {
    startR7T();
    ASSERT_TRUE(p->startJob(0, 1));
    for (int copies : {65536, -1}) {
        EXPECT_EQ(printPage(bandPage(10, 16, 0, 0), 10, 16, 1, copies), 0);
        expectRecord(false, -3, "error printQuantity scope(0~65535)!!");
    }
    EXPECT_TRUE(sim->frames().empty());
}

// The printer pulled out while the page listens: the serial layer reads a hung-up line as a
// quiet one, so the page ends at its silence limit with the copies reported so far; no crash,
// nothing left waiting or printing.
TEST_F(R7TBench, UnpluggedWhileListening) {
    startR7T([](qvsim::SimProfile& s) { s.reportPaceMs = 400; });
    ASSERT_TRUE(p->startJob(0, 5));
    int result = 99;
    PrintError seen{};
    // Joined on every way out of the test, a failed assertion included.
    std::jthread worker([&] {
        result = printPage(bandPage(10, 16, 0, 0), 10, 16, 1, 5);
        seen = LastError::current();
    });
    ASSERT_TRUE(waitForReports(1));
    sim->stop();
    worker.join();
    EXPECT_GE(result, 0);  // a report in flight when the line went may be lost with it
    EXPECT_LT(result, 5);
    EXPECT_FALSE(seen.success);
    R7TFlags other;
    EXPECT_FALSE(other.printing());
}

// Stop without a job: true and nothing sent. During the reports: the cancel goes out, the
// printer stops reporting, the print end follows, and the next page sees no stale stop.
TEST_F(R7TBench, StopDuringTheReports) {
    startR7T([](qvsim::SimProfile& s) { s.reportPaceMs = 200; });
    EXPECT_TRUE(p->stopPrint());
    EXPECT_TRUE(sim->frames().empty());

    ASSERT_TRUE(p->startJob(0, 20));
    int result = -9;
    std::jthread worker([&] { result = printPage(bandPage(10, 16, 0, 0), 10, 16, 1, 20); });
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(p->stopPrint());
    worker.join();
    EXPECT_GE(result, 1);
    const auto all = sim->frames();
    size_t cancel = all.size(), end = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].command == 0xDA && cancel == all.size()) cancel = i;
        if (all[i].command == 0xF3) end = i;
    }
    ASSERT_LT(cancel, all.size());
    ASSERT_LT(end, all.size());
    EXPECT_LT(cancel, end);
    EXPECT_EQ(all[cancel].data, Bytes({0x01}));
    EXPECT_LT(done().copies.size(), 20u);

    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(bandPage(10, 16, 0, 0), 10, 16, 2, 1), 1);
    EXPECT_EQ(done().copies, std::vector<int>({1}));
}

// A stop that comes as the last report arrives returns at once, without waiting out its limit
// (looped: the listener's end and the stop's wait race each other).
TEST_F(R7TBench, StopRightAfterTheLastReport) {
    startR7T([](qvsim::SimProfile& s) { s.reportPaceMs = 20; });
    const uint64_t limit = platform::Clock::scaled(CR7TPrinter::kStopWaitMs);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(p->startJob(0, 2));
        std::jthread worker([&] { printPage(bandPage(10, 16, 0, 0), 10, 16, 1, 2); });
        ASSERT_TRUE(waitForReports(2 * (i + 1)));
        const uint64_t t0 = platform::Clock::tickMs();
        EXPECT_TRUE(p->stopPrint());
        EXPECT_LT(platform::Clock::tickMs() - t0, limit / 2);
        worker.join();
        done();
    }
}

// A stop under way on another family's printer never reaches an R7T job.
TEST_F(R7TBench, StopOfAnotherFamilyLeavesTheJobAlone) {
    startR7T();
    K40Stop k40;
    k40.request(true);
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printPage(bandPage(10, 16, 0, 0), 10, 16, 1, 2), 1);
    k40.request(false);
    EXPECT_EQ(done().copies, std::vector<int>({1, 2}));
    EXPECT_EQ(sent(0xDA), 0u);
}

// A stop during a blank page waits for the page: its cancel goes after the page's last frame.
TEST_F(R7TBench, StopWaitsForABlankPage) {
    startR7T([](qvsim::SimProfile& s) { s.reportPaceMs = 100; });
    ASSERT_TRUE(p->startJob(0, 3));
    int result = -9;
    std::jthread worker([&] { result = printPage(Bytes(10 * 2, 0), 10, 16, 1, 3); });
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(p->stopPrint());
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(done().copies, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(sent(0xDA), 1u);
}
