// Pages through both K40 classes to the simulated printer: copies rebuilt equal to the page
// sent, the page lists, the stop, an error word at a window's end, and the job checks.
#include <thread>

#include "src/printer/k40Printer/tests/K40Bench.h"

namespace {

template <class Bench>
void copiesArriveWhole(Bench& b, bool pauseOnlyWhenAsked, const std::function<void(qvsim::SimProfile&)>& base) {
    b.start([&](qvsim::SimProfile& s) {
        if (base) base(s);
        s.pauseOnlyWhenAsked = pauseOnlyWhenAsked;
    });
    const Bytes page = k40Page(450, 203);
    ASSERT_TRUE(b.p->startJob(0, 1));
    EXPECT_EQ(b.printPage(page, 450, 203, 5, 1), 1);
    EXPECT_EQ(b.printPage(page, 450, 203, 6, 3), 3);
    ASSERT_TRUE(b.sim->waitForPages(4, 4000));
    for (const auto& got : b.sim->pages()) {
        EXPECT_EQ(got.rows, 450);
        EXPECT_TRUE(got.data == page);
    }
    EXPECT_TRUE(b.sim->problems().empty()) << (b.sim->problems().empty() ? "" : b.sim->problems().front());
    EXPECT_EQ(b.sentOnce(0x01).size(), 1u);  // one print start for the job's two pages
    EXPECT_EQ(b.sentOnce(0x03).size(), 4u);
    EXPECT_EQ(b.sentOnce(0xE3).size(), 4u);
    if (pauseOnlyWhenAsked) {
        EXPECT_EQ(b.pauseQuestions().size(), 8u);  // marks 200 and 400 of each copy
    }
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
    b.p->takeCompletedPages(pages, copies, lengths, epc);
    EXPECT_EQ(pages, (std::vector<int>{5, 6, 6, 6}));
    EXPECT_EQ(copies, (std::vector<int>{1, 1, 2, 3}));
    SimBench::resetRecord();
    EXPECT_TRUE(b.p->endJob());
    EXPECT_EQ(b.sim->frames().back().command, 0xF3);
    // After the job: refused, nothing sent.
    const size_t before = b.sim->frames().size();
    EXPECT_EQ(b.printPage(page, 450, 203, 7, 1), 0);
    SimBench::expectRecord(false, 22, "first startJob!");
    EXPECT_EQ(b.sim->frames().size(), before);
}

}  // namespace

TEST_F(K40Bench, CopiesArriveAsThePageSent) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "word when asked" : "word at once");
        copiesArriveWhole(*this, asked, [](qvsim::SimProfile& s) { s.subType = 1; });
        if (HasFatalFailure()) return;
        // The page size of the K40 is the height alone.
        const auto sizes = sim->frames(0x13);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front().data.size(), 2u);
    }
}

TEST_F(M5QBench, CopiesArriveAsThePageSent) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "word when asked" : "word at once");
        copiesArriveWhole(*this, asked, {});
        if (HasFatalFailure()) return;
        const auto sizes = sim->frames(0x13);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front().data, (Bytes{0x01, 0xC2, 0x00, 0xCB}));  // 450 rows, 203 dots
    }
}

TEST_F(K40Bench, NoCopiesAndOutOfOrderCalls) {
    startK40();
    const Bytes page = k40Page(20, 64);
    ASSERT_TRUE(p->startJob(0, 1));
    // 0 copies: the handshake and the print start, no page.
    EXPECT_EQ(printPage(page, 20, 64, 1, 0), 0);
    EXPECT_EQ(sent(0xC1), 1u);
    EXPECT_EQ(sentOnce(0x01).size(), 1u);
    EXPECT_EQ(sent(0x03), 0u);
    // A second image without a page start is refused and freed; the first stays.
    EXPECT_FALSE(p->drawImage(copyOf(page), 20, 64));
    expectRecord(false, 22, "startPage first!");
    // Missing, too tall or too wide rasters never reach a frame.
    ASSERT_TRUE(p->startPage());
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    EXPECT_FALSE(p->drawImage(nullptr, 20, 64));
    expectRecord(false, 24, "wrong page size!");
    EXPECT_FALSE(p->drawImage(copyOf(page), 65536, 64));
    expectRecord(false, 24, "wrong page size!");
    EXPECT_EQ(sent(0x03), 0u);
}

// A stop during the second of three copies lets that copy finish: 2 copies and true.
TEST_F(K40Bench, StopDuringTheSecondCopy) {
    startK40();
    const Bytes page = k40Page(450, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(copyOf(page), 450, 192));
    resetRecord();
    int printed = -1;
    // Joined on every way out of the test, a failed assertion included.
    std::jthread worker([&] { printed = p->commitJob(3, 3, ""); });
    // Copy 2 is under way once its page start has gone out (the first asked again is no second).
    for (int i = 0; i < 5000 && sentOnce(0x03).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sentOnce(0x03).size(), 2u);
    const bool stopped = p->stopPrint();
    worker.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(sim->frames().back().command, 0xF3);
    expectRecord(true, 0, "no error!");
}

// A stop through a K40 object never reaches an M5Q job: each class has its own flags.
TEST_F(M5QBench, StopOfAnotherClassLeavesTheJobAlone) {
    start();
    const Bytes page = k40Page(450, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(copyOf(page), 450, 192));
    resetRecord();
    int printed = -1;
    std::thread worker([&] { printed = p->commitJob(3, 3, ""); });
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    Ck40Printer other;
    EXPECT_FALSE(other.stopPrint());
    worker.join();
    EXPECT_EQ(printed, 3);
    // And a stop before any job of the class is refused at once.
    M5QBench::resetRecord();
    EXPECT_TRUE(p->endJob());
    EXPECT_FALSE(p->stopPrint());
}

// The printer's error word at row 200 sends the print end, records its status and blocks the
// page's later commands.
TEST_F(K40Bench, ErrorWordAtAWindowEndsThePage) {
    startK40();
    const Bytes page = k40Page(450, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("error:85:1:2"));
    EXPECT_EQ(printPage(page, 450, 192, 1, 2), 0);
    expectRecord(false, 2, "No paper");
    EXPECT_EQ(sent(0xF3), 1u);
    const size_t before = sim->frames().size();
    EXPECT_FALSE(p->qvSetPagePrint());
    EXPECT_FALSE(p->setPrintDensity(3));
    EXPECT_EQ(sim->frames().size(), before);
}

// A printer pulled out in the middle of a page: a port failure (23), no crash.
TEST_F(K40Bench, UnplugMidPage) {
    startK40();
    const Bytes page = k40Page(450, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(copyOf(page), 450, 192));
    resetRecord();
    int printed = -1;
    PrintError seen{};
    std::thread worker([&] {
        printed = p->commitJob(3, 50, "");
        seen = LastError::current();
    });
    // The second copy starts only once the first is confirmed, so at least one has been
    // counted when the line goes.
    ASSERT_TRUE(sim->waitForPages(2, 5000));
    sim->stop();
    worker.join();
    EXPECT_GE(printed, 1);
    EXPECT_LT(printed, 50);
    EXPECT_NE(seen.code, 0);
}
