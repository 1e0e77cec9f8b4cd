#include "server/OutgoingQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "server/ReplySink.h"

namespace {

std::string textOf(const std::string& framed) {
    return framed.substr(OutgoingQueue::kHeadRoom, framed.size() - OutgoingQueue::kHeadRoom - 1);
}

// Everything queued for the connection, in order.
std::vector<std::string> drain(OutgoingQueue& q, void* connection) {
    std::vector<std::string> out;
    std::string framed;
    bool more = false;
    while (q.takeFront(connection, framed, more) == OutgoingQueue::Take::Taken) out.push_back(textOf(framed));
    return out;
}

void push(OutgoingQueue& q, void* connection, const std::string& text) {
    q.push(connection, text.data(), static_cast<int>(text.size()));
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(OutgoingQueue, EachConnectionGetsItsOwnTextsInOrderWithHeadRoom) {
    platform::Mutex send;
    OutgoingQueue q(send);
    int wakes = 0;
    q.setWaker([&] { ++wakes; });
    int a = 0, b = 0, never = 0;
    q.open(&a);
    q.open(&b);
    push(q, &a, "a1");
    push(q, &b, "b1");
    push(q, &a, "");  // nothing to write: dropped at take
    push(q, &never, "lost");  // a connection that is not open gets nothing, and nobody else does
    push(q, &a, "a2");
    EXPECT_EQ(wakes, 2);  // the first text of each connection asks for a writeable turn

    OutgoingQueue::Wake wake = q.takeWake();
    EXPECT_EQ(wake.writable, (std::vector<void*>{&a, &b}));
    EXPECT_TRUE(wake.overflowed.empty());

    std::string framed;
    bool more = false;
    ASSERT_EQ(q.takeFront(&a, framed, more), OutgoingQueue::Take::Taken);
    EXPECT_EQ(framed.size(), OutgoingQueue::kHeadRoom + 2 + 1);
    EXPECT_EQ(framed.back(), '\0');
    EXPECT_EQ(textOf(framed), "a1");
    EXPECT_TRUE(more);
    EXPECT_EQ(drain(q, &a), Texts{"a2"});
    EXPECT_EQ(drain(q, &b), Texts{"b1"});
    EXPECT_EQ(q.takeFront(&never, framed, more), OutgoingQueue::Take::Empty);

    // Once taken, the next text asks for a turn again.
    push(q, &a, "a3");
    EXPECT_EQ(q.takeWake().writable, std::vector<void*>{&a});
}

// Texts still queued for a client that leaves are dropped with it, never handed to the next.
TEST(OutgoingQueue, AClosedConnectionsTextsAreDroppedAndStatusGoesToEveryOpenOne) {
    platform::Mutex send;
    OutgoingQueue q(send);
    int a = 0, b = 0, c = 0;
    q.open(&a);
    q.open(&b);
    push(q, &a, "reply of a");
    push(q, everyConnection(), "status 1");
    q.close(&a);
    push(q, &a, "late reply of a");
    q.open(&c);
    push(q, everyConnection(), "status 2");
    EXPECT_EQ(drain(q, &a), Texts{});
    EXPECT_EQ(drain(q, &b), (Texts{"status 1", "status 2"}));
    EXPECT_EQ(drain(q, &c), Texts{"status 2"});
}

// A client that does not read: its queue stops at the bound, is freed at once, the connection is
// named for closing once, and the others go on.
TEST(OutgoingQueue, AQueuePastItsBoundIsDroppedAndItsConnectionReported) {
    struct Case {
        const char* what;
        size_t maxBytes, maxTexts;
        int fits;  // texts of 100 bytes that fit
    } cases[] = {
        {"bytes", 5 * (100 + OutgoingQueue::kHeadRoom + 1), 1000, 5},
        {"count", 1 << 20, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        platform::Mutex send;
        OutgoingQueue q(send, k.maxBytes, k.maxTexts);
        int slow = 0, other = 0;
        q.open(&slow);
        q.open(&other);
        const std::string text(100, 'x');
        for (int i = 0; i < k.fits; ++i) push(q, &slow, text);
        EXPECT_EQ(q.texts(&slow), size_t(k.fits));
        EXPECT_TRUE(q.takeWake().overflowed.empty());
        push(q, &slow, text);
        push(q, &slow, text);
        push(q, &other, "fine");
        EXPECT_EQ(q.texts(&slow), 0u);
        EXPECT_EQ(q.bytes(&slow), 0u);
        OutgoingQueue::Wake wake = q.takeWake();
        EXPECT_EQ(wake.overflowed, std::vector<void*>{&slow});
        EXPECT_EQ(drain(q, &slow), Texts{});
        EXPECT_EQ(drain(q, &other), Texts{"fine"});
    }
}

// What the queue holds is counted over all clients: a text from its push until the take after
// the one that took it (the library has written it by then) or until its connection closes.
TEST(OutgoingQueue, WhatItHoldsIsCountedUntilWrittenOrDropped) {
    platform::Mutex send;
    QueuedBytes held;
    OutgoingQueue q(send, 2 * (100 + OutgoingQueue::kHeadRoom + 1), 1000, &held);
    const size_t framed = 100 + OutgoingQueue::kHeadRoom + 1;
    int a = 0, b = 0;
    q.open(&a);
    q.open(&b);
    const std::string text(100, 'x');
    push(q, &a, text);
    push(q, &a, text);
    push(q, everyConnection(), text);  // a passes its own bound: its queue is dropped
    EXPECT_EQ(held.held(&a), 0u);
    EXPECT_EQ(held.held(&b), framed);
    push(q, &b, text);
    std::string taken;
    bool more = false;
    ASSERT_EQ(q.takeFront(&b, taken, more), OutgoingQueue::Take::Taken);
    EXPECT_EQ(held.held(&b), 2 * framed);  // the first one is being written
    ASSERT_EQ(q.takeFront(&b, taken, more), OutgoingQueue::Take::Taken);
    EXPECT_FALSE(more);
    EXPECT_EQ(held.held(&b), framed);
    EXPECT_EQ(q.takeFront(&b, taken, more), OutgoingQueue::Take::Empty);
    EXPECT_EQ(held.held(&b), 0u);
    push(q, &b, text);
    ASSERT_EQ(q.takeFront(&b, taken, more), OutgoingQueue::Take::Taken);
    push(q, &b, text);
    EXPECT_EQ(q.close(&b), 2 * framed);  // the one being written and the one waiting
    EXPECT_EQ(held.total(), 0u);
}

// The writer once emptied the queue after its lock wait had timed out, racing the senders.
TEST(OutgoingQueue, ATimedOutTakeLeavesTheQueueAlone) {
    platform::Clock::setTimeScale(0.01);
    platform::Mutex send;
    OutgoingQueue q(send);
    int a = 0;
    q.open(&a);
    push(q, &a, "kept");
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
    EXPECT_EQ(q.takeFront(&a, framed, more), OutgoingQueue::Take::Busy);
    EXPECT_TRUE(more);
    done = true;
    holder.join();
    EXPECT_EQ(drain(q, &a), Texts{"kept"});
    platform::Clock::setTimeScale(1.0);
}

TEST(OutgoingQueue, ConcurrentSendersLoseNothing) {
    platform::Mutex send;
    OutgoingQueue q(send);
    int a = 0;
    q.open(&a);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&q, &a, t] {
            for (int i = 0; i < 250; ++i) push(q, &a, std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& s : senders) s.join();
    std::vector<int> next(4, 0);
    int count = 0;
    for (const std::string& text : drain(q, &a)) {
        const int t = text[0] - '0';
        EXPECT_EQ(text.substr(2), std::to_string(next[t]++));  // each sender's order is kept
        ++count;
    }
    EXPECT_EQ(count, 1000);
}
