// Stop and pause of the second-generation K52 while the printer counts copies, and other threads
// talking to the printer meanwhile.
#include <atomic>
#include <chrono>
#include <thread>

#include <json/json.h>

#include "src/printer/V2/K52Printer/tests/K52V2Bench.h"

namespace {

using Steady = std::chrono::steady_clock;

class K52V2Stop : public K52V2Bench {
protected:
    void hold(const Bytes& page, int rows, int width) {
        EXPECT_TRUE(p->startPage());
        EXPECT_TRUE(p->drawImage(copyOf(page), rows, width));
    }
    // Commits a small page of `copies` copies on its own thread; joined on every way out of the
    // test, a failed assertion included.
    std::jthread commitAsync(int copies, std::atomic<int>& result) {
        hold(distinctRows(8, 32), 8, 32);
        resetRecord();
        return std::jthread([this, copies, &result] {
            result = p->commitJob(1, copies, "");
            m_commitOutcome = LastError::current();
        });
    }
    // Waits until the printer has counted `copies` copies of the page (its counter polled).
    bool waitCounted(size_t copies) {
        for (int i = 0; i < 10000; ++i) {
            std::vector<int> pages, counted;
            std::vector<double> lengths;
            std::vector<std::string> epc;
            {
                std::lock_guard<std::mutex> lk(m_listLock);
                p->takeCompletedPages(pages, counted, lengths, epc);
                m_counted.insert(m_counted.end(), counted.begin(), counted.end());
                if (m_counted.size() >= copies) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::vector<int> counted() {
        waitCounted(0);
        std::lock_guard<std::mutex> lk(m_listLock);
        return m_counted;
    }
    static size_t firstIndex(const std::vector<qvsim::SimFrame>& f, uint8_t command) {
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i].command == command) return i;
        return f.size();
    }
    static size_t lastIndex(const std::vector<qvsim::SimFrame>& f, uint8_t command) {
        size_t at = f.size();
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i].command == command) at = i;
        return at;
    }
    void expectWholeFrames() const {
        EXPECT_EQ(sim->badFrames(), 0u);
        for (uint8_t b : sim->strayBytes()) EXPECT_EQ(b, 0x03);  // only the handshake's wake byte
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    }

    std::mutex m_listLock;
    std::vector<int> m_counted;
    PrintError m_commitOutcome{};  // the record commitAsync's page left on its thread
};

}  // namespace

// A stop with no copies being counted sends no cancel, only the print end; a pause is a stop
// that leaves the job paused.
TEST_F(K52V2Stop, IdleStopAndPause) {
    begin("K52");
    ASSERT_TRUE(p->startJob(0, 1));
    resetRecord();
    EXPECT_TRUE(p->stopPrint());
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0xF3}));
    EXPECT_EQ(p->jobState(), 0);
    expectRecord(true, 0, "no error!");
    sim->clearRecords();
    EXPECT_TRUE(p->pausePrint());
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0xF3}));
    EXPECT_EQ(p->jobState(), 6);
}

// A stop from another thread while the copies are counted: the cancel goes out, the printer
// finishes the copy under way and counts no more, the count ends and wakes the stop, and the
// print end follows at once, not after the stop's 7 s.
TEST_F(K52V2Stop, StopWhileCopiesAreCounted) {
    begin("K52", [](qvsim::SimProfile& s) { s.copyIntervalMs = 1000; });
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<int> result{-1};
    std::jthread worker = commitAsync(20, result);
    ASSERT_TRUE(waitCounted(1));
    resetRecord();
    const auto before = Steady::now();
    EXPECT_TRUE(p->stopPrint());
    const auto took = Steady::now() - before;
    worker.join();
    EXPECT_LT(took, std::chrono::milliseconds(platform::Clock::scaled(7000)));
    EXPECT_GE(result.load(), 1);
    EXPECT_LT(result.load(), 20);
    EXPECT_EQ(static_cast<int>(counted().size()), result.load());
    const auto frames = sim->frames();
    ASSERT_EQ(sim->frames(0xDA).size(), 1u);
    EXPECT_EQ(sim->frames(0xDA)[0].data, Bytes{0x01});
    EXPECT_LT(firstIndex(frames, 0xDA), firstIndex(frames, 0xF3));
    EXPECT_LT(lastIndex(frames, 0xA3), firstIndex(frames, 0xF3));  // the count ended first
    EXPECT_EQ(p->jobState(), 0);
    expectWholeFrames();
    // The next page of the job starts the print again.
    sim->clearRecords();
    hold(distinctRows(8, 32), 8, 32);
    resetRecord();
    sim->updateProfile([](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
    EXPECT_EQ(p->commitJob(2, 1, ""), 1);
    EXPECT_EQ(sent(0x01), 1u);
}

// A count that ran out part way (the page counter stopped answering) leaves the page's copies
// awaited but nobody counting them: a later stop still cancels the copies the printer may yet
// print, and ends at once instead of waiting its 7 s for a count that is over.
TEST_F(K52V2Stop, StopAfterACountThatRanOut) {
    begin("K52", [](qvsim::SimProfile& s) { s.copyIntervalMs = 1000; });
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<int> result{-1};
    std::jthread worker = commitAsync(20, result);
    const bool counting = waitCounted(1);
    inject("silence:a3:3");  // every try of the next poll
    worker.join();
    ASSERT_TRUE(counting);
    EXPECT_GE(result.load(), 1);
    EXPECT_LT(result.load(), 20);
    LastError::set(m_commitOutcome);  // the page's outcome, read here
    expectRecord(false, 22, "printer command timeout!");
    EXPECT_EQ(p->jobState(), 2);
    sim->clearRecords();
    const auto before = Steady::now();
    EXPECT_TRUE(p->stopPrint());
    const auto took = Steady::now() - before;
    EXPECT_LT(took, std::chrono::milliseconds(platform::Clock::scaled(7000)));
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0xDA, 0xF3}));
    EXPECT_EQ(p->jobState(), 0);
    expectWholeFrames();
}

// A printer that keeps counting after the cancel: the stop waits its 7 s, then sends the print
// end while the counting thread still polls; every frame of both threads arrives whole.
TEST_F(K52V2Stop, PrinterThatKeepsCounting) {
    begin("K52", [](qvsim::SimProfile& s) {
        s.copyIntervalMs = 500;
        s.cancelIgnored = true;
    });
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<int> result{-1};
    std::jthread worker = commitAsync(30, result);
    ASSERT_TRUE(waitCounted(1));
    const auto before = Steady::now();
    EXPECT_TRUE(p->stopPrint());
    const auto took = Steady::now() - before;
    worker.join();
    EXPECT_GE(took, std::chrono::milliseconds(platform::Clock::scaled(7000)));
    const auto frames = sim->frames();
    EXPECT_LT(firstIndex(frames, 0xDA), firstIndex(frames, 0xF3));
    EXPECT_GT(lastIndex(frames, 0xA3), firstIndex(frames, 0xF3));  // polls went on around the print end
    EXPECT_EQ(result.load(), 30);
    expectWholeFrames();
}

// Status and setting queries from another thread while the rows go out and the copies are
// counted: each gets its own answer, and every copy is counted.
TEST_F(K52V2Stop, QueriesWhileAPagePrints) {
    begin("K52U", [](qvsim::SimProfile& s) {
        s.copyIntervalMs = 200;
        s.capStatus = 1;
        s.power = 77;
        s.paperStatus = 2;
        s.rfidStatus = 3;
        s.density = 9;
    });
    ASSERT_TRUE(p->startJob(0, 1));
    hold(distinctRows(450, 384), 450, 384);
    std::atomic<bool> done{false};
    std::atomic<int> asked{0}, wrong{0};
    std::thread other([&] {
        while (!done) {
            std::string json;
            int density = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!p->getPrinterHighLevelInfo(&json) || !p->getPrintDensity(&density)) continue;
            Json::Value v;
            Json::Reader().parse(json, v);
            if (v["capStatus"] != 1 || v["power"] != 77 || v["paperStatus"] != 2 || v["rfidStatus"] != 3 ||
                density != 9)
                ++wrong;
            ++asked;
        }
    });
    resetRecord();
    const int copies = p->commitJob(1, 3, "3000");
    done = true;
    other.join();
    EXPECT_EQ(copies, 3);
    EXPECT_GT(asked.load(), 2);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counted(), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(sim->pages().size(), 1u);
    EXPECT_TRUE(sim->pages()[0].data == distinctRows(450, 384));
    expectWholeFrames();
}
