// Pages printed to the simulator's generation-2 profile: the rebuilt pages, the copies as the
// page counter confirms them, the pause points with their resend requests, the stop, and other
// threads talking to the printer while a page goes out.
#include <atomic>
#include <chrono>
#include <thread>

#include "src/printer/V2/tests/V2Bench.h"
#include "src/printer/tests/SilentBlockEnd.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

using qvsim::Bytes;

namespace {

class V2Pipeline : public V2Bench {
protected:
    std::vector<int> copiesCounted(std::vector<int>* pagesOut = nullptr) {
        std::vector<int> pages, copies;
        takeLists(pages, copies);
        if (pagesOut) *pagesOut = pages;
        return copies;
    }
};

}  // namespace

// Every copy arrives as the page sent and is counted once the page counter shows it, whether
// the printer gives its pause answer at once or only when asked, whatever the width and height.
TEST_F(V2Pipeline, CopiesArriveAndAreCounted) {
    struct Case {
        const char* what;
        bool onlyWhenAsked;
        int rows, width;
    } const cases[] = {
        {"answer at once", false, 450, 384},
        {"answer only on 0x86", true, 450, 384},
        {"width not a whole byte", false, 450, 577},
        {"one row", false, 1, 384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) { s.pauseOnlyWhenAsked = c.onlyWhenAsked; });
        const Bytes page = makeV2Page(c.rows, c.width);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, c.rows, c.width, 7, 3), 3);
        expectRecord(true, 0, "no error!");
        expectPages(page, c.rows, c.width, 3);
        std::vector<int> pages;
        EXPECT_EQ(copiesCounted(&pages), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(pages, (std::vector<int>{7, 7, 7}));
        EXPECT_EQ(sentOnce(0x01).size(), 1u);  // the print start once per job
        EXPECT_EQ(sim->frames(0x13).front().data,
                  (Bytes{uint8_t(c.rows >> 8), uint8_t(c.rows), uint8_t(c.width >> 8), uint8_t(c.width)}));
        EXPECT_TRUE(p->endJob());
    }
}

// Calls out of order, or pages the printer never confirms, end with their record.
TEST_F(V2Pipeline, RefusalsAndUnconfirmedPages) {
    start();
    const Bytes page = makeV2Page(40, 64);
    // No job started.
    EXPECT_EQ(printPage(page, 40, 64, 1, 1), 0);
    expectRecord(false, 22, "first startJob!");
    // No raster.
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    // Pages the frames cannot carry: taller than the two-byte height, rows longer than a frame.
    resetRecord();
    EXPECT_FALSE(p->drawImage(mallocCopy(Bytes(65536, 0)), 65536, 8));
    expectRecord(false, 24, "wrong page size!");
    const int wide = (cPrinter::kMaxRowBytes + 1) * 8;
    EXPECT_EQ(printPage(Bytes(static_cast<size_t>(2) * (wide / 8), 0xF0), 2, wide, 1, 1), 0);
    expectRecord(false, -1, "frame too long!");
    ASSERT_TRUE(p->startPage());
    EXPECT_TRUE(sim->frames().empty());
    // No copies: the handshake and the print start, no page.
    EXPECT_EQ(printPage(page, 40, 64, 1, 0), 0);
    EXPECT_EQ(sentOnce(0x01).size(), 1u);
    EXPECT_EQ(sent(0x03), 0u);
    // A counter that does not rise: the page went out but is not counted.
    inject("counter-stuck");
    EXPECT_EQ(printPage(page, 40, 64, 2, 1), 0);
    expectRecord(false, 22, "get page number timeout!");
    sim->clearFaults();
    // A counter that does not answer.
    inject("silence:a3:99");
    EXPECT_EQ(printPage(page, 40, 64, 3, 2), 0);
    expectRecord(false, 22, "printer command timeout!");
    EXPECT_TRUE(consoleHas("error:getPrinterPageStatus timeout!"));
    EXPECT_TRUE(copiesCounted().empty());
}

// Resend requests at the pause points: the walk starts again at the row asked for and the
// rebuilt page is the page sent; endless requests are bounded; an error answer ends the job on
// the printer before its status is recorded.
TEST_F(V2Pipeline, PausePoints) {
    const Bytes page = makeV2Page(450, 384);
    start();
    ASSERT_TRUE(p->startJob(0, 1));
    inject("resend:200:1");
    inject("resend:400:1");
    EXPECT_EQ(printPage(page, 450, 384, 1, 1), 1);
    expectPages(page, 450, 384, 1);

    start([](qvsim::SimProfile& s) { s.pauseOnlyWhenAsked = true; });
    ASSERT_TRUE(p->startJob(0, 1));
    inject("resend:200:1");
    EXPECT_EQ(printPage(page, 450, 384, 1, 1), 1);
    expectPages(page, 450, 384, 1);

    start();
    ASSERT_TRUE(p->startJob(0, 1));
    inject("resend:0:1000");
    EXPECT_EQ(printPage(page, 450, 384, 1, 2), 0);
    expectRecord(false, 22, "too many resend requests!");
    EXPECT_EQ(sent(0xE3), 0u);

    start();
    ASSERT_TRUE(p->startJob(0, 1));
    inject("error:85:1:2");
    EXPECT_EQ(printPage(page, 450, 384, 1, 1), 0);
    expectRecord(false, 2, "No paper");
    const auto frames = sim->frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().command, 0xF3);  // the print end went out before anything else
}

// A stop from another thread ends the job between copies; it reaches the job of another
// second-generation object too, but not a first-generation printer's.
TEST_F(V2Pipeline, StopFromAnotherThread) {
    start();
    const Bytes page = makeV2Page(200, 384);
    ASSERT_TRUE(p->startJob(0, 1));
    CqvPrinter firstGen;
    EXPECT_FALSE(firstGen.stopPrint());  // no first-generation job
    cK6tV2 other;
    // The stop sizes its wait by the last page it was given: long enough for a copy under load.
    ASSERT_TRUE(other.drawImage(mallocCopy(Bytes(2400 * 48, 0)), 2400, 384));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        while (sim->now().pages().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopped = other.stopPrint();
    });
    const int copies = printPage(page, 200, 384, 1, 50);
    stopper.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_GE(copies, 1);
    EXPECT_LT(copies, 50);
    // The job is over: a new page is refused until the next job start.
    EXPECT_EQ(printPage(page, 200, 384, 2, 1), 0);
    expectRecord(false, 22, "first startJob!");
}

// While pages print, another thread asks the device type and sets the density: every answer is
// right, the pages arrive whole and every copy is counted.
TEST_F(V2Pipeline, OtherThreadsDuringAPage) {
    start();
    const Bytes page = makeV2Page(1000, 384);
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, asked{0};
    std::thread other([&] {
        while (!done) {
            int type = 0;
            if (!p->getPrinterType(&type) || type != 0x0100) ++wrong;
            if (!p->setPrintDensity(3)) ++wrong;
            ++asked;
            // A client asks now and then; a thread that never lets go of the lock would only
            // measure how unfair the lock is.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const int copies = printPage(page, 1000, 384, 1, 3);
    done = true;
    other.join();
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(asked.load(), 0);
    expectPages(page, 1000, 384, 3);
    EXPECT_EQ(copiesCounted(), (std::vector<int>{1, 2, 3}));
}

// A printer that falls silent at a 200-row mark: while the sender looks for its word and asks
// the pause question, a status query from another thread is answered at once, and a stop ends
// the job with the print end within about a second.
TEST_F(V2Pipeline, StatusAndStopWhileThePrinterIsSilentAtAMark) {
    start();
    const int rows = 400, width = 384;
    const Bytes page = differentRowsPage(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    expectStopAtSilentBlockEnd(*sim, *p, page, rows, width);
}
