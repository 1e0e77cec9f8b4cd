// The ring on its own: reservation bound, publication order, resets between reservation and
// publication.
#include "server/PrintQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each thread spins until all twelve have started, so the reservations collide. Text and quantity
// are derived from the reserved position, so a slot shared by two threads would show a mismatch.
TEST(PrintQueue, RacingCommitsNeverOverfillTheRingAndEachSlotHoldsItsOwnPage) {
    PrintQueue q;
    constexpr int kThreads = 12;
    std::atomic<int> go{0}, stored{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            ++go;
            while (go < kThreads) std::this_thread::yield();
            auto t = q.reserve();
            if (!t) {
                ++refused;
                return;
            }
            ASSERT_TRUE(q.write(*t, "page" + std::to_string(t->position), "{}", t->position + 1));
            q.publish(*t);
            ++stored;
        });
    }
    for (auto& t : threads) t.join();
    // The ring has five slots, so 12 - 5 = 7 threads are refused. Positions count from 0, which
    // puts the last stored page at 4 while five are pending; page numbers count from 1.
    EXPECT_EQ(stored, PrintQueue::kSlots);
    EXPECT_EQ(refused, kThreads - PrintQueue::kSlots);
    EXPECT_EQ(q.commitPosition(), 4);
    EXPECT_EQ(q.pending(), 5);
    for (int p = 0; p < PrintQueue::kSlots; ++p) {
        EXPECT_EQ(q.slotText(p, true), "page" + std::to_string(p));
        EXPECT_EQ(q.slotOf(p).printQuantity, p + 1);
        EXPECT_EQ(q.slotOf(p).printPage, p + 1);
    }
}

// What still needs the printer: every page reserved and not finished, but for the one in hand
// once all its copies have been reported.
TEST(PrintQueue, PagesForThePrinterLeaveOutThePageInHandWhoseCopiesAreAllOut) {
    PrintQueue q;
    std::atomic<int> printed{0};
    const auto store = [&](int32_t copies) {
        auto t = q.reserve();
        ASSERT_TRUE(t);
        ASSERT_TRUE(q.write(*t, "page", "{}", copies));
        q.publish(*t);
    };
    store(2);
    EXPECT_EQ(q.forThePrinter(), 1);
    const PrintQueue::Page first = q.take();
    ASSERT_TRUE(first.task);
    // Copies are reported as the page's total so far: 1, then 2 of 2.
    EXPECT_EQ(q.creditCopies(1).value().completed, 1);
    EXPECT_EQ(q.forThePrinter(), 1) << "a copy still to come";
    store(1);
    EXPECT_EQ(q.creditCopies(2).value().completed, 2);
    // Still 1, but for another page: the first has dropped out with both copies reported, though
    // it is not finished yet, and the second now counts.
    EXPECT_EQ(q.forThePrinter(), 1) << "the next page waits";
    ASSERT_TRUE(q.keepCounts(first, printed));
    q.finish(first);
    EXPECT_EQ(q.forThePrinter(), 1) << "the next page waits for the worker to take it";
    const PrintQueue::Page second = q.take();
    EXPECT_EQ(q.forThePrinter(), 1);
    EXPECT_EQ(q.creditCopies(1).value().completed, 1);
    EXPECT_EQ(q.forThePrinter(), 0) << "only the end of its send is left";
    // The second page is still in hand, fully credited and unfinished. That credit must not be set
    // against the next job's page, or the count below would be 0.
    q.reset();
    store(1);
    EXPECT_EQ(q.forThePrinter(), 1) << "the next job's page";
}

TEST(PrintQueue, ASlotReachesTheWorkerOnlyAfterItAndEveryEarlierSlotIsWritten) {
    PrintQueue q;
    auto first = q.reserve();
    auto second = q.reserve();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(q.write(*second, "second", "{}", 1));
    std::atomic<bool> published{false};
    // Publishing waits for every earlier position, so on the test's own thread this call would
    // never return: the first slot is published further down.
    std::thread later([&] {
        EXPECT_EQ(q.publish(*second), PrintQueue::Stored::Answer);
        published = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(published);
    EXPECT_EQ(q.pending(), 0) << "nothing is visible to the worker while the first slot is unwritten";
    ASSERT_TRUE(q.write(*first, "first", "{}", 1));
    EXPECT_EQ(q.publish(*first), PrintQueue::Stored::Answer);
    // The second page becomes visible on the other thread, so only after the join is a count of 2
    // certain.
    later.join();
    EXPECT_EQ(q.pending(), 2);
    PrintQueue::Page page = q.take();
    EXPECT_EQ(page.printData, "first");
}

TEST(PrintQueue, TheFifthPendingPageIsDeferredAndAnsweredWhenAPageFinishes) {
    PrintQueue q;
    for (int i = 0; i < 4; ++i) {
        auto t = q.reserve();
        ASSERT_TRUE(t && q.write(*t, "p", "{}", 1));
        EXPECT_EQ(q.publish(*t), PrintQueue::Stored::Answer);
    }
    auto fifth = q.reserve();
    ASSERT_TRUE(fifth && q.write(*fifth, "p", "{}", 1));
    // Deferred means stored but not yet answered: the page took the last free slot.
    EXPECT_EQ(q.publish(*fifth), PrintQueue::Stored::Deferred);
    EXPECT_FALSE(q.reserve()) << "a sixth page is refused";
    PrintQueue::Page page = q.take();
    // True tells the caller that a held-back reply is now due. The next finish returns false
    // because that reply has already been handed out.
    EXPECT_TRUE(q.finish(page)) << "the deferred commit is answered once";
    EXPECT_TRUE(q.reserve());
    page = q.take();
    EXPECT_FALSE(q.finish(page));
}

TEST(PrintQueue, AResetDropsPagesOfTheEndedJobWhereverTheyAre) {
    PrintQueue q;
    auto reserved = q.reserve();
    auto written = q.reserve();
    ASSERT_TRUE(reserved && written);
    ASSERT_TRUE(q.write(*written, "old", "{}", 1));
    q.reset();
    EXPECT_FALSE(q.write(*reserved, "old", "{}", 1));
    // The earlier position will never be published now, so this call has to return Dropped instead
    // of waiting for it.
    EXPECT_EQ(q.publish(*written), PrintQueue::Stored::Dropped);
    EXPECT_EQ(q.pending(), 0);
    EXPECT_EQ(q.slotText(1, true), "");

    // A page taken before a reset does not move the next job's positions when it finishes.
    auto t = q.reserve();
    ASSERT_TRUE(t && q.write(*t, "new", "{}", 1));
    q.publish(*t);
    const PrintQueue::Page inFlight = q.take();
    q.reset();
    auto next = q.reserve();
    ASSERT_TRUE(next && q.write(*next, "next", "{}", 1));
    q.publish(*next);
    // Were the old page's finish to advance the positions, the new job's only page would be
    // skipped: pending would fall to 0 and "next" would never be taken.
    EXPECT_FALSE(q.finish(inFlight));
    EXPECT_EQ(q.pending(), 1);
    EXPECT_EQ(q.take().printData, "next");
}

}  // namespace
