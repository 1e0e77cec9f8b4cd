/*
 * Checks that the mutex is recursive for its owner, that waits can time out, that only the owner
 * can release it, and that it keeps threads apart. Other threads are joined before their results
 * are read.
 */
#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::Mutex;

TEST(Mutex, OwnerMayTakeItAgainAndMustReleaseAsOften) {
    Mutex m;
    ASSERT_TRUE(m.wait());
    ASSERT_TRUE(m.wait(0));
    EXPECT_TRUE(m.release());
    // Still held once: another thread cannot get it.
    bool other = true;
    std::thread([&] { other = m.wait(20); }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(m.release());
    std::thread([&] {
        other = m.wait(0);
        // The thread must release what it took, since the main thread is not the owner and could
        // not.
        if (other) m.release();
    }).join();
    EXPECT_TRUE(other);
}

TEST(Mutex, TimedWaitReportsWhetherItGotTheMutex) {
    Mutex m;
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        m.wait();
        // Set only after the wait, so the timed attempt below meets a mutex that is surely taken.
        held = true;
        while (!done) std::this_thread::yield();
        m.release();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(m.wait(30));
    done = true;
    holder.join();
    EXPECT_TRUE(m.wait(1000));
    EXPECT_TRUE(m.release());
}

TEST(Mutex, ReleaseByAThreadThatDoesNotOwnItChangesNothing) {
    Mutex m;
    EXPECT_FALSE(m.release());  // not held at all
    ASSERT_TRUE(m.wait());
    bool foreign = true;
    std::thread([&] { foreign = m.release(); }).join();
    EXPECT_FALSE(foreign);
    EXPECT_TRUE(m.heldByCaller());
    EXPECT_TRUE(m.release());
    EXPECT_FALSE(m.release());
}

TEST(Mutex, ExcludesConcurrentHolders) {
    Mutex m;
    int counter = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
        ts.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                platform::MutexLock lk(m);
                // Read and write are separate steps, so two threads inside at once could lose an
                // update and end below 4 * 2000 = 8000.
                int v = counter;
                counter = v + 1;
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(counter, 8000);
}
