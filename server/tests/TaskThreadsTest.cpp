// Tasks start at once, each on a thread of its own, whatever the others are doing; a thread
// freed by one task takes the next.
#include "server/TaskThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A gate the tasks wait at, and the threads that reached it.
struct Gate {
    std::mutex lock;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::thread::id> arrived;

    void pass() {
        std::unique_lock<std::mutex> lk(lock);
        arrived.push_back(std::this_thread::get_id());
        cv.notify_all();
        cv.wait(lk, [this] { return open; });
    }
    bool waitArrived(size_t n) {
        std::unique_lock<std::mutex> lk(lock);
        return cv.wait_for(lk, 10s, [&] { return arrived.size() >= n; });
    }
    void release() {
        std::lock_guard<std::mutex> lk(lock);
        open = true;
        cv.notify_all();
    }
};

bool waitParked(const TaskThreads& threads, size_t n) {
    for (int i = 0; i < 2000; ++i) {
        if (threads.parkedThreads() == n) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(TaskThreads, BlockedTasksNeverHoldBackTheNext) {
    // More tasks than threads are ever parked, in rounds: every round's tasks all run at once,
    // the second and third rounds partly on the threads the first left parked.
    TaskThreads threads;
    std::set<std::thread::id> all;
    constexpr size_t kTasks = TaskThreads::kMaxParked + 4;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto gate = std::make_shared<Gate>();
        for (size_t i = 0; i < kTasks; ++i) threads.run([gate] { gate->pass(); });
        ASSERT_TRUE(gate->waitArrived(kTasks));
        EXPECT_EQ(std::set<std::thread::id>(gate->arrived.begin(), gate->arrived.end()).size(), kTasks);
        all.insert(gate->arrived.begin(), gate->arrived.end());
        gate->release();
        ASSERT_TRUE(waitParked(threads, TaskThreads::kMaxParked));
    }
    // Thread ids may be reused by the system once a thread has left, so this is an upper bound.
    EXPECT_LE(all.size(), kTasks + 2 * (kTasks - TaskThreads::kMaxParked));
}

TEST(TaskThreads, AFreedThreadTakesTheNextTask) {
    TaskThreads threads;
    auto gate = std::make_shared<Gate>();
    gate->release();
    for (size_t n = 1; n <= 20; ++n) {
        threads.run([gate] { gate->pass(); });
        ASSERT_TRUE(gate->waitArrived(n));
        ASSERT_TRUE(waitParked(threads, 1));
    }
    EXPECT_EQ(std::set<std::thread::id>(gate->arrived.begin(), gate->arrived.end()).size(), 1u);
}

TEST(TaskThreads, ATaskStillRunningOutlivesThePool) {
    // As with a detached thread: the owner goes, the task finishes on its own.
    auto gate = std::make_shared<Gate>();
    {
        TaskThreads threads;
        threads.run([gate] { gate->pass(); });
        ASSERT_TRUE(gate->waitArrived(1));
    }
    gate->release();
    std::weak_ptr<Gate> watch = gate;
    gate.reset();
    // The task's copy of the gate is released when the task ends.
    for (int i = 0; i < 2000 && !watch.expired(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
