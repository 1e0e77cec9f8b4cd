// The stop: the printer's own cancel frame, written whole beside the other thread's polls, after
// a blank page's wait, and a failed write that leaves no stop behind for later pages.
#include <atomic>

#include "src/printer/V2/R7Printer/tests/R7V2Bench.h"

using qvsim::Bytes;

namespace {

class R7V2Stop : public R7V2Bench {
protected:
    // Every frame the host wrote arrived whole.
    void expectFramesIntact() {
        EXPECT_EQ(sim->badFrames(), 0u);
        // Nothing but the handshake's wake bytes outside frames.
        const Bytes stray = sim->strayBytes();
        EXPECT_TRUE(std::all_of(stray.begin(), stray.end(), [](uint8_t b) { return b == 0x03; }))
            << stray.size() << " stray bytes";
    }
};

}  // namespace

TEST_F(R7V2Stop, WithoutAJobNothingIsSent) {
    startR7();
    EXPECT_TRUE(p->stopPrint());
    EXPECT_EQ(sent(0xDA), 0u);
    EXPECT_EQ(sent(0xF3), 0u);
}

// A stop from another thread while the copies are counted: the cancel and the print end go out
// whole between the page-counter polls; the printer finishes the copy under way and the page
// ends with what was counted. The job is over: the next page needs a new start.
TEST_F(R7V2Stop, DuringTheCountingFromAnotherThread) {
    startR7([](qvsim::SimProfile& s) { s.copyIntervalMs = 3000; });
    const Bytes page = makeR7Page(16, 32, 0, 16);
    ASSERT_TRUE(p->startJob(0, 8));
    std::atomic<int> result{-2};
    // Joined on every way out of the test, a failed assertion included.
    std::jthread worker([&] { result = printPage(page, 16, 32, 1, 8); });
    ASSERT_TRUE(waitForFrame(0xA3, 3));  // the counting is under way
    EXPECT_TRUE(p->stopPrint());
    worker.join();
    EXPECT_GE(result.load(), 0);
    EXPECT_LE(result.load(), 2);
    EXPECT_EQ(sent(0xDA), 1u);
    EXPECT_EQ(sim->frames(0xDA).front().raw, (Bytes{0x55, 0x55, 0xDA, 0x01, 0x01, 0xDA, 0xAA, 0xAA}));
    EXPECT_GE(sent(0xF3), 1u);
    expectFramesIntact();
    resetRecord();
    EXPECT_EQ(printPage(page, 16, 32, 2, 1), 0);
    expectRecord(false, 22, "first startJob!");
}

// A stop that comes while a blank page's copies are awaited is written once the wait is over.
TEST_F(R7V2Stop, AfterABlankPagesWait) {
    startR7();
    ASSERT_TRUE(p->startJob(0, 4));
    std::atomic<int> result{-2};
    std::jthread worker([&] { result = printPage(Bytes(16 * 4, 0), 16, 32, 1, 4); });
    ASSERT_TRUE(waitForFrame(0xE3));
    EXPECT_TRUE(p->stopPrint());
    worker.join();
    // A cancel written during the wait would have cut the reports short.
    EXPECT_EQ(result.load(), 4);
    EXPECT_EQ(sent(0xDA), 1u);
    expectFramesIntact();
}

// The cancel cannot be written: the stop fails, and nothing of it is left to refuse the later
// pages of this printer or of another printer of the generation.
TEST_F(R7V2Stop, FailedWriteLeavesNoStopBehind) {
    startR7();
    const Bytes page = makeR7Page(8, 16, 0, 8);
    ASSERT_TRUE(p->startJob(0, 1));
    p->dropPort();
    resetRecord();
    EXPECT_FALSE(p->stopPrint());
    expectRecord(false, 23, "send stop print error!");

    ASSERT_TRUE(p->connectPrinter("", kCom));
    ASSERT_TRUE(p->startJob(0, 1));
    resetRecord();
    EXPECT_EQ(printPage(page, 8, 16, 1, 1), 1);
    expectRecord(true, 0, "no error!");

    auto otherProfile = *qvsim::SimProfile::find("K6T");
    otherProfile.protocol = 2;
    answerAsAsked(otherProfile);
    qvsim::PrinterSim other(otherProfile);
    ASSERT_TRUE(other.start(kCom + 1, std::getenv("QV_PORT_MAP")));
    TestK6tV2 k6t;
    ASSERT_TRUE(k6t.connectPrinter("", kCom + 1));
    ASSERT_TRUE(k6t.startJob(0, 1));
    EXPECT_TRUE(k6t.drawImage(mallocCopy(page), 8, 16));
    resetRecord();
    EXPECT_EQ(k6t.commitJob(1, 1, ""), 1);
    k6t.closePrinterConnect();
    other.stop();
}
