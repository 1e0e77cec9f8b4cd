#include "server/QueuedBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::vector<void*> namedOf(QueuedBytes& q) {
    std::vector<void*> out;
    for (const QueuedBytes::Named& n : q.takeNamed()) out.push_back(n.connection);
    return out;
}

}  // namespace

// Past the bound the connection holding the most is named, once; the next only when the total
// without it is still past the bound. Giving bytes back never names anybody.
TEST(QueuedBytes, PastTheBoundTheConnectionHoldingTheMostIsNamed) {
    QueuedBytes q(100);
    int wakes = 0;
    q.setWaker([&] { ++wakes; });
    int a = 0, b = 0, c = 0;
    q.add(&a, 30);
    q.add(&b, 50);
    q.add(&c, 20);
    EXPECT_EQ(q.total(), 100u);  // at the bound: nobody
    EXPECT_TRUE(namedOf(q).empty());
    q.add(&c, 1);
    EXPECT_EQ(namedOf(q), std::vector<void*>{&b});
    EXPECT_EQ(wakes, 1);
    // Without b the others hold 51: more for b or for a names nobody else.
    q.add(&b, 1000);
    q.add(&a, 40);
    EXPECT_TRUE(namedOf(q).empty());
    q.add(&a, 40);  // a and c now hold 131 without b
    EXPECT_EQ(namedOf(q), std::vector<void*>{&a});
    EXPECT_EQ(wakes, 2);
    // b is closed and gives everything back (and more: never below zero).
    q.remove(&b, 5000);
    EXPECT_EQ(q.held(&b), 0u);
    EXPECT_EQ(q.total(), 131u);
    q.remove(&a, 110);
    q.remove(&c, 21);
    EXPECT_EQ(q.total(), 0u);
    EXPECT_TRUE(namedOf(q).empty());
    EXPECT_EQ(wakes, 2);
}

// One message alone past the bound names the connection that sent it.
TEST(QueuedBytes, OneConnectionAlonePastTheBoundIsNamed) {
    QueuedBytes q(100);
    int a = 0;
    q.add(&a, 101);
    const std::vector<QueuedBytes::Named> named = q.takeNamed();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].connection, &a);
    EXPECT_EQ(named[0].bytes, 101u);
}

TEST(QueuedBytes, ManyThreadsCountExactly) {
    QueuedBytes q(size_t(1) << 40);
    std::vector<int> connections(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            void* c = &connections[t % 4];
            for (int i = 0; i < 10000; ++i) {
                q.add(c, 3);
                q.remove(c, 2);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(q.total(), 8u * 10000u);
    EXPECT_EQ(q.held(&connections[0]), 2u * 10000u);
}

TEST(QueuedBytes, BoundFromTheEnvironment) {
    const struct {
        const char* value;  // null: not set
        size_t bound;
    } cases[] = {
        {nullptr, QueuedBytes::kDefaultBound},
        {"64", size_t(64) << 20},
        {"1", size_t(1) << 20},
        {"0", QueuedBytes::kDefaultBound},
        {"", QueuedBytes::kDefaultBound},
        {"-5", QueuedBytes::kDefaultBound},
        {"64M", QueuedBytes::kDefaultBound},
        {" 64", QueuedBytes::kDefaultBound},
        {"99999999999999999999999", QueuedBytes::kDefaultBound},
        {"18446744073709551615", QueuedBytes::kDefaultBound},  // would wrap when made bytes
    };
    for (const auto& c : cases) {
        if (c.value) {
            setenv(QueuedBytes::kBoundVariable, c.value, 1);
        } else {
            unsetenv(QueuedBytes::kBoundVariable);
        }
        EXPECT_EQ(QueuedBytes::boundFromEnvironment(), c.bound) << (c.value ? c.value : "(unset)");
    }
    unsetenv(QueuedBytes::kBoundVariable);
}
