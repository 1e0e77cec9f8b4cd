#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "server/SwitchLock.h"

namespace {

using namespace std::chrono_literals;

// Shared holders that overlap without a gap, as requests that keep coming do, until they are
// stopped or their time is up.
template <class Lock>
struct Holders {
    Lock& lock;
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + 5s;
    std::atomic<bool> stop{false};
    std::atomic<int> inside{0};
    std::vector<std::thread> threads;

    Holders(Lock& l, int count) : lock(l) {
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * i));  // staggered
                while (!stop && std::chrono::steady_clock::now() < end) {
                    std::shared_lock<Lock> held(lock);
                    ++inside;
                    std::this_thread::sleep_for(20ms);
                    --inside;
                }
            });
    }
    bool running() const { return !stop && std::chrono::steady_clock::now() < end; }
    ~Holders() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

}  // namespace

// A switch gets the lock while shared holders keep coming, and none of them holds it meanwhile.
// (A lock that lets shared holders go first keeps the switch out until they stop.)
TEST(SwitchLock, ASwitchGetsItsTurnWhileSharedHoldersKeepComing) {
    SwitchLock lock;
    Holders<SwitchLock> holders(lock, 4);
    std::this_thread::sleep_for(100ms);
    std::unique_lock<SwitchLock> alone(lock);
    EXPECT_TRUE(holders.running()) << "the switch waited until the shared holders stopped";
    EXPECT_EQ(holders.inside.load(), 0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(holders.inside.load(), 0);
    alone.unlock();
}

// A switch waits for the holders already inside; a holder coming after a waiting switch waits
// behind it.
TEST(SwitchLock, HoldersInsideGoFirstLaterOnesWaitBehindTheSwitch) {
    SwitchLock lock;
    std::shared_lock<SwitchLock> first(lock);
    std::atomic<bool> switchDone{false}, laterHeld{false}, laterAfterSwitch{false};
    std::thread switcher([&] {
        std::unique_lock<SwitchLock> alone(lock);
        std::this_thread::sleep_for(50ms);
        switchDone = true;
    });
    // Until the switch waits for the first holder: the later holder must come after it.
    for (int i = 0; i < 5000 && !lock.switchWaiting(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(lock.switchWaiting()) << "the switch never began to wait";
    EXPECT_FALSE(switchDone);
    std::thread later([&] {
        std::shared_lock<SwitchLock> held(lock);
        laterAfterSwitch = switchDone.load();
        laterHeld = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(laterHeld) << "a later holder went before the waiting switch";
    EXPECT_FALSE(switchDone) << "the switch went before the holder inside";
    first.unlock();
    switcher.join();
    later.join();
    EXPECT_TRUE(laterAfterSwitch);
}

// Taken alone without waiting only while nobody holds it; a holder coming meanwhile waits for
// its release.
TEST(SwitchLock, TryLockTakesItOnlyWhenFree) {
    SwitchLock lock;
    {
        std::shared_lock<SwitchLock> shared(lock);
        EXPECT_FALSE(lock.try_lock()) << "held shared";
    }
    {
        std::unique_lock<SwitchLock> alone(lock);
        EXPECT_FALSE(lock.try_lock()) << "held alone";
    }
    ASSERT_TRUE(lock.try_lock());
    std::atomic<bool> held{false};
    std::thread holder([&] {
        std::shared_lock<SwitchLock> shared(lock);
        held = true;
    });
    for (int i = 0; i < 5000 && !lock.sharedWaiting(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(lock.sharedWaiting());
    EXPECT_FALSE(held);
    lock.unlock();
    holder.join();
    EXPECT_TRUE(held);
    EXPECT_FALSE(lock.sharedWaiting());
}
