#include "server/OutgoingQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace {

std::string textOf(const std::string& framed) {
    return framed.substr(OutgoingQueue::kHeadRoom, framed.size() - OutgoingQueue::kHeadRoom - 1);
}

}  // namespace

TEST(OutgoingQueue, TextsLeaveOneAtATimeInOrderWithHeadRoom) {
    platform::Mutex send;
    OutgoingQueue q(send);
    int wakes = 0;
    q.setWaker([&] { ++wakes; });
    int conn = 0;
    q.push(&conn, "one", 3);
    q.push(nullptr, "", 0);  // nothing to write: dropped at take
    q.push(nullptr, "two", 3);
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(q.takeWakeTarget(), &conn);
    EXPECT_EQ(q.takeWakeTarget(), nullptr);

    std::string framed;
    bool more = false;
    ASSERT_EQ(q.takeFront(framed, more), OutgoingQueue::Take::Taken);
    EXPECT_EQ(framed.size(), OutgoingQueue::kHeadRoom + 3 + 1);
    EXPECT_EQ(framed.back(), '\0');
    EXPECT_EQ(textOf(framed), "one");
    EXPECT_TRUE(more);
    ASSERT_EQ(q.takeFront(framed, more), OutgoingQueue::Take::Taken);
    EXPECT_EQ(textOf(framed), "two");
    EXPECT_FALSE(more);
    EXPECT_EQ(q.takeFront(framed, more), OutgoingQueue::Take::Empty);
}

// The writer once emptied the queue after its lock wait had timed out, racing the senders.
TEST(OutgoingQueue, ATimedOutTakeLeavesTheQueueAlone) {
    platform::Clock::setTimeScale(0.01);
    platform::Mutex send;
    OutgoingQueue q(send);
    q.push(nullptr, "kept", 4);
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        send.wait();
        held = true;
        while (!done) std::this_thread::yield();
        send.release();
    });
    while (!held) std::this_thread::yield();
    std::string framed;
    bool more = false;
    EXPECT_EQ(q.takeFront(framed, more), OutgoingQueue::Take::Busy);
    EXPECT_TRUE(more);
    done = true;
    holder.join();
    ASSERT_EQ(q.takeFront(framed, more), OutgoingQueue::Take::Taken);
    EXPECT_EQ(textOf(framed), "kept");
    platform::Clock::setTimeScale(1.0);
}

TEST(OutgoingQueue, ConcurrentSendersLoseNothing) {
    platform::Mutex send;
    OutgoingQueue q(send);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&q, t] {
            for (int i = 0; i < 250; ++i) {
                const std::string text = std::to_string(t) + ":" + std::to_string(i);
                q.push(nullptr, text.data(), static_cast<int>(text.size()));
            }
        });
    }
    for (auto& s : senders) s.join();
    std::vector<int> next(4, 0);
    std::string framed;
    bool more = true;
    int count = 0;
    while (q.takeFront(framed, more) == OutgoingQueue::Take::Taken) {
        const std::string text = textOf(framed);
        const int t = text[0] - '0';
        EXPECT_EQ(text.substr(2), std::to_string(next[t]++));  // each sender's order is kept
        ++count;
    }
    EXPECT_EQ(count, 1000);
}
