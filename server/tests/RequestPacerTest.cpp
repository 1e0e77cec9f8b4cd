#include "server/RequestPacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace {

using namespace std::chrono_literals;

// Records what the pacer starts, and lets the test wait for it.
struct Started {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::pair<void*, std::string>> list;

    void add(void* c, std::string m) {
        std::lock_guard<std::mutex> lk(lock);
        list.emplace_back(c, std::move(m));
        cv.notify_all();
    }
    bool waitFor(size_t n, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock<std::mutex> lk(lock);
        return cv.wait_for(lk, timeout, [&] { return list.size() >= n; });
    }
    std::vector<std::string> of(void* c) {
        std::lock_guard<std::mutex> lk(lock);
        std::vector<std::string> out;
        for (const auto& [conn, m] : list)
            if (conn == c) out.push_back(m);
        return out;
    }
};

class RequestPacerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Clock::setTimeScale(0.01); }
    void TearDown() override { platform::Clock::setTimeScale(1.0); }
    Started started;
    RequestPacer pacer{[this](void* c, std::string m, PrinterLine::Turn) { started.add(c, std::move(m)); }};
    int a = 0, b = 0;
};

// A client's requests start in order, only once it is ready, and each after the previous one
// has finished; another client does not wait for it; a closed client's waiting ones are dropped.
TEST_F(RequestPacerTest, InOrderAfterTheFirstFinishedAndNeverAcrossClients) {
    pacer.open(&a, false);
    pacer.open(&b, true);
    for (const char* m : {"a1", "a2", "a3"}) pacer.add(&a, m);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(started.of(&a).empty());  // not ready yet

    pacer.setReady(&a);
    ASSERT_TRUE(started.waitFor(1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(started.of(&a), std::vector<std::string>{"a1"});  // a1 still runs

    pacer.add(&b, "b1");  // the other client is not held up by a1
    ASSERT_TRUE(started.waitFor(2));
    EXPECT_EQ(started.of(&b), std::vector<std::string>{"b1"});

    pacer.finished(&a);
    ASSERT_TRUE(started.waitFor(3));
    EXPECT_EQ(started.of(&a), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(pacer.close(&a), 2u);  // a3 is dropped: its bytes are given back
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(started.of(&a), (std::vector<std::string>{"a1", "a2"}));
}

// A request that runs long (an update) lets the next one (its cancel) start beside it.
TEST_F(RequestPacerTest, ALongRequestLetsTheNextStartAfterTheOverlapTime) {
    pacer.open(&a, true);
    pacer.add(&a, "update");
    pacer.add(&a, "cancel");
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(started.waitFor(2));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(RequestPacer::kOverlapMs - 50));
    EXPECT_EQ(started.of(&a), (std::vector<std::string>{"update", "cancel"}));
}

// A full backlog is reported once; the client may be read again when it is down to half.
TEST_F(RequestPacerTest, AFullBacklogIsReportedAndResumedAtHalf) {
    pacer.open(&a, false);
    for (size_t i = 1; i < RequestPacer::kMaxWaiting; ++i) ASSERT_FALSE(pacer.add(&a, std::to_string(i)));
    EXPECT_TRUE(pacer.add(&a, "last"));
    EXPECT_TRUE(pacer.takeResumable().empty());
    pacer.setReady(&a);
    for (size_t n = 1; n <= RequestPacer::kMaxWaiting / 2; ++n) {
        ASSERT_TRUE(started.waitFor(n));
        pacer.finished(&a);
    }
    std::vector<void*> resumable;
    for (int i = 0; i < 500 && resumable.empty(); ++i) {
        resumable = pacer.takeResumable();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(resumable, std::vector<void*>{&a});
}

}  // namespace

// A closed client's requests already started are told it has gone for as long as they run; then
// it is forgotten. A client closed with none running is forgotten at once.
TEST_F(RequestPacerTest, AClosedClientIsGoneForItsRequestsStillRunning) {
    pacer.open(&a, true);
    pacer.open(&b, true);
    pacer.add(&a, "a1");
    pacer.add(&a, "a2");
    ASSERT_TRUE(started.waitFor(1));
    EXPECT_FALSE(pacer.gone(&a));
    EXPECT_EQ(pacer.close(&a), 2u);  // a2 is dropped
    EXPECT_TRUE(pacer.gone(&a)) << "a1 still runs";
    EXPECT_FALSE(pacer.add(&a, "a3"));
    EXPECT_EQ(pacer.close(&a), 0u);
    pacer.finished(&a);
    EXPECT_FALSE(pacer.gone(&a));
    EXPECT_EQ(pacer.close(&b), 0u);
    EXPECT_FALSE(pacer.gone(&b));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(started.of(&a), std::vector<std::string>{"a1"});
}

// Whether a client has gone is asked by its requests on their own threads while the service
// thread closes other clients: each answer is whole (the thread-sanitizer tree sees any read
// beside a close's write).
TEST_F(RequestPacerTest, GoneIsAskedSafelyBesideCloses) {
    constexpr size_t kClients = 2000;
    std::vector<int> clients(kClients);
    for (int& c : clients) {
        pacer.open(&c, true);
        pacer.add(&c, "request");  // still running as its client closes
    }
    ASSERT_TRUE(started.waitFor(kClients, 30s));
    std::atomic<bool> closing{true};
    std::atomic<int> rounds{0};
    std::thread asking([&] {
        while (closing) {
            for (int& c : clients) pacer.gone(&c);
            ++rounds;
        }
    });
    while (rounds == 0) std::this_thread::yield();
    for (int& c : clients) pacer.close(&c);
    closing = false;
    asking.join();
    for (int& c : clients) EXPECT_TRUE(pacer.gone(&c));
    for (int& c : clients) pacer.finished(&c);
    for (int& c : clients) EXPECT_FALSE(pacer.gone(&c));
}

// A pacer over a printer's line that records each message it starts with its place.
class RequestPacerLine : public ::testing::Test {
protected:
    void TearDown() override { pacer.stop(); }

    // The place of the message once the pacer has started it (null: not started in time).
    std::shared_ptr<PrinterLine::Turn> place(const std::string& message) {
        std::unique_lock<std::mutex> lk(lock);
        std::shared_ptr<PrinterLine::Turn> found;
        EXPECT_TRUE(cv.wait_for(lk, 5s, [&] {
            for (const auto& [m, p] : places)
                if (m == message) found = p;
            return found != nullptr;
        })) << message;
        return found;
    }
    // The messages in the order they were started.
    std::vector<std::string> order() {
        std::lock_guard<std::mutex> lk(lock);
        std::vector<std::string> out;
        for (const auto& [m, p] : places) out.push_back(m);
        return out;
    }

    PrinterLine line;
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::pair<std::string, std::shared_ptr<PrinterLine::Turn>>> places;
    // A message given no place takes one as it starts, as the dispatcher does.
    RequestPacer pacer{[this](void* c, std::string m, PrinterLine::Turn turn) {
                           if (!turn.held()) turn = line.take(c);
                           std::lock_guard<std::mutex> lk(lock);
                           places.emplace_back(m, std::make_shared<PrinterLine::Turn>(std::move(turn)));
                           cv.notify_all();
                       },
                       &line};
    int a = 0, b = 0;
};

// A message held back behind its own client's running request keeps the place in the printer's
// line that it took as it came: another client's message that comes later, and starts first,
// still takes its turn after it.
TEST_F(RequestPacerLine, AMessageHeldBackKeepsThePlaceItTookAsItCame) {
    pacer.open(&a, true);
    pacer.open(&b, true);
    pacer.add(&a, "a1");
    const auto a1 = place("a1");
    pacer.add(&a, "a2");  // held back while a1 runs
    pacer.add(&b, "b1");
    const auto b1 = place("b1");
    ASSERT_TRUE(a1 && b1);
    EXPECT_EQ(order(), (std::vector<std::string>{"a1", "b1"}));
    a1->leave();
    std::atomic<bool> went{false};
    std::thread waiting([&] {
        EXPECT_EQ(line.wait(*b1, PrinterLine::Mode::Needs), PrinterLine::Waited::Go);
        went = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(went) << "b1 went before a2, which came first";
    pacer.finished(&a);
    const auto a2 = place("a2");
    ASSERT_TRUE(a2);
    a2->leave();
    waiting.join();
    EXPECT_TRUE(went);
}

// Every message a client has waiting keeps the place it took as it came, not only its next one:
// another client's message that comes after three of them takes its turn after all three.
TEST_F(RequestPacerLine, EveryWaitingMessageKeepsItsPlace) {
    pacer.open(&a, true);
    pacer.open(&b, true);
    for (const char* m : {"a1", "a2", "a3"}) pacer.add(&a, m);  // a2 and a3 wait behind a1
    pacer.add(&b, "b1");
    const auto a1 = place("a1"), b1 = place("b1");
    ASSERT_TRUE(a1 && b1);
    std::atomic<bool> went{false};
    std::thread waiting([&] {
        EXPECT_EQ(line.wait(*b1, PrinterLine::Mode::Needs), PrinterLine::Waited::Go);
        went = true;
    });
    a1->leave();
    for (const char* m : {"a2", "a3"}) {
        pacer.finished(&a);
        const auto next = place(m);
        ASSERT_TRUE(next);
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(went) << "b1 went before " << m << ", which came first";
        next->leave();
    }
    waiting.join();
    EXPECT_TRUE(went);
}

// Messages a client sent before its connection was ready take their places, in order, when it
// becomes ready, not when the pacer lets each go: another client's request that comes while they
// still wait is served after all of them.
TEST_F(RequestPacerLine, MessagesSentBeforeReadyKeepTheirPlacesFromReady) {
    pacer.open(&a, false);
    pacer.open(&b, true);
    pacer.add(&a, "a1");
    pacer.add(&a, "a2");
    pacer.setReady(&a);
    const auto a1 = place("a1");  // a2 waits behind it
    pacer.add(&b, "b1");
    const auto b1 = place("b1");
    pacer.finished(&a);
    const auto a2 = place("a2");
    ASSERT_TRUE(a1 && a2 && b1);

    // Each place goes when it is first in the line, and is given back at once: the order in which
    // they go is the line's.
    std::mutex goneLock;
    std::vector<std::string> gone;
    std::vector<std::thread> waiters;
    for (const auto& [name, turn] : {std::pair{"a1", a1}, std::pair{"a2", a2}, std::pair{"b1", b1}}) {
        waiters.emplace_back([&, name = std::string(name), turn = turn] {
            EXPECT_EQ(line.wait(*turn, PrinterLine::Mode::Needs), PrinterLine::Waited::Go) << name;
            {
                std::lock_guard<std::mutex> lk(goneLock);
                gone.push_back(name);
            }
            turn->leave();
        });
    }
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(gone, (std::vector<std::string>{"a1", "a2", "b1"}));
}
