// Stop and pause from a request thread while the print worker waits for the printer: during a
// block wait and during the wait for the copies. The print end goes out once, between the
// sender's exchanges, and the worker's call returns.
#include <atomic>

#include "src/printer/V3/tests/SimV3.h"
#include "src/printer/V3/tests/TestV3.h"
#include "src/printer/tests/SilentBlockEnd.h"

using qvsim::SimFault;

namespace {

class StopAndPause : public SimV3 {
protected:
    // Waits until the simulator has received `count` frames of the command.
    bool waitFor(uint8_t command, size_t count, int ms = 5000) {
        for (int i = 0; i < ms; ++i) {
            if (sent(command) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

}  // namespace

TEST_F(StopAndPause, FromAnotherThread) {
    struct Case {
        const char* what;
        bool pause;
        bool blockWait;  // else the wait for the copies
    } const cases[] = {
        {"stop during a block wait", false, true},
        {"pause during a block wait", true, true},
        {"stop during the copy wait", false, false},
        {"pause during the copy wait", true, false},
    };
    const int rows = 300, width = 64;
    const Bytes page = makeV3Page(rows, width);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_TRUE(p->startJob(0, 2));
        // The first page of the print: the ready wait is behind us for the page under test.
        ASSERT_EQ(printPage(page, rows, width, 1, 1), 1);
        sim->clearRecords();
        sim->inject(*SimFault::parse(c.blockWait ? "notready:1000000" : "counter-stuck"));
        ASSERT_TRUE(p->startPage());
        ASSERT_TRUE(p->drawImage(mallocCopy(page), rows, width));
        resetRecord();
        std::atomic<int> printed{-1};
        std::thread worker([&] { printed = p->commitJob(2, 2, ""); });
        // The worker is polling the page status: after the first block (block wait) or after
        // the page end (copy wait).
        ASSERT_TRUE(waitFor(c.blockWait ? 0x85 : 0xE3, 1));
        ASSERT_TRUE(waitFor(0xA3, sent(0xA3) + 2));
        const bool ended = c.pause ? p->pausePrint() : p->stopPrint();
        worker.join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(printed.load(), 0);
        EXPECT_EQ(sent(0xF3), 1u);
        if (!c.blockWait) {
            EXPECT_EQ(sent(0xE3), 1u);
        }
        // The job is over: a second stop finds nothing to stop, the next page is refused.
        EXPECT_FALSE(p->stopPrint());
        EXPECT_EQ(printPage(page, rows, width, 3, 1), 0);
        expectRecord(false, 22, "first startJob!");
        sim->clearFaults();
    }
}

// The family's flags are the third generation's own: without a started job there is nothing
// to pause or stop, and a resume sends its one frame.
TEST_F(StopAndPause, WithoutAJob) {
    start();
    EXPECT_FALSE(p->pausePrint());
    EXPECT_FALSE(p->stopPrint());
    EXPECT_TRUE(sim->frames().empty());
    EXPECT_TRUE(p->resumePrint());
    ASSERT_TRUE(waitFor(0xA6, 1));
    EXPECT_EQ(sim->frames(0xA6).front().data, (Bytes{0x02}));
}

// The resume is sent once and its answer not judged: whatever the printer says, or if it says
// nothing, the print state goes back to running and the call is true. The record keeps what the
// exchange itself wrote (an error frame's status).
TEST_F(StopAndPause, ResumeSentOnceWhateverTheAnswer) {
    struct Case {
        const char* what;
        const char* fault;  // null: the printer's own answer
        int code;
        const char* text;
    } const cases[] = {
        {"answered", nullptr, 0, "no error!"},
        {"echoed", "answer:a6:1:5555A60101A6AAAA", 0, "no error!"},
        {"silent", "silence:a6", 0, "no error!"},
        {"refused", "refuse:a6", 0, "no error!"},
        {"not supported", "nosupport:a6", 0, "no error!"},
        {"not supported with 0", "nosupport:a6:1:0", 0, "no error!"},
        {"error frame", "error:a6:1:1", 1, "Box open"},
    };
    start<TestV3>();
    auto& v3 = static_cast<TestV3&>(*p);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A paused job: the state the resume leaves.
        ASSERT_TRUE(p->startJob(0, 1));
        ASSERT_TRUE(p->pausePrint());
        ASSERT_EQ(v3.jobState(), 6);
        sim->clearFaults();
        sim->clearRecords();
        if (c.fault) sim->inject(*SimFault::parse(c.fault));
        resetRecord();
        EXPECT_TRUE(p->resumePrint());
        EXPECT_EQ(v3.jobState(), 0);
        expectRecord(c.code == 0, c.code, c.text);
        ASSERT_TRUE(waitFor(0xA6, 1));
        EXPECT_EQ(sent(0xA6), 1u);
    }
}

// Queries and settings from another thread while a page prints: each exchange stays whole, the
// page comes out as sent and every copy is counted.
TEST_F(StopAndPause, QueriesWhileAPagePrints) {
    start([](qvsim::SimProfile& s) { s.pageRowLimit = 400; });
    // Real-time port waits: a query that a loaded machine slows must not fail and stop the page.
    platform::Clock::setTimeScale(1.0);
    const int rows = 1000, width = 384;
    const Bytes page = makeV3Page(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page), rows, width));
    resetRecord();
    std::atomic<bool> done{false};
    int answered = 0, wrong = 0;
    std::thread asker([&] {
        while (!done) {
            std::string serial;
            int density = 0;
            const bool ok = p->getPrinterSn(&serial) && p->setPrintDensity(3) && p->getPrintDensity(&density);
            ok && density == 3 && serial == "123456789a" ? ++answered : ++wrong;
        }
    });
    const int printed = p->commitJob(5, 2, "");
    done = true;
    asker.join();
    EXPECT_EQ(printed, 2);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(sim->waitForPages(2, 5000));
    for (const auto& got : sim->pages()) EXPECT_TRUE(got.data == page);
    const auto problems = sim->problems();
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
    std::vector<int> pages, copies;
    takeLists(pages, copies);
    EXPECT_EQ(copies, (std::vector<int>{1, 2}));
}

// A printer that falls silent at a block end: while the sender looks for its word and asks the
// pause question, a status query from another thread is answered at once, and a stop sends the
// print end at once and ends the job.
TEST_F(StopAndPause, StatusAndStopWhileThePrinterIsSilentAtABlockEnd) {
    start();
    const int rows = 400, width = 384;
    const Bytes page = differentRowsPage(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    expectStopAtSilentBlockEnd(*sim, *p, page, rows, width);
}
