#include "server/PrinterLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Mode = PrinterLine::Mode;
using Waited = PrinterLine::Waited;

struct Events {
    std::mutex lock;
    std::vector<std::string> seen;
    void add(const std::string& e) {
        std::lock_guard<std::mutex> lk(lock);
        seen.push_back(e);
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lk(lock);
        return seen;
    }
};

// Waits (bounded) until the line holds `count` places.
void untilWaiting(const PrinterLine& line, size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.waiting() != count && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_EQ(line.waiting(), count);
}

}  // namespace

// Turns run one at a time, in the order their places were taken, whatever order their threads
// come to wait in.
TEST(PrinterLine, TurnsRunOneAtATimeInTheOrderTaken) {
    PrinterLine line;
    Events events;
    std::atomic<int> inside{0}, most{0};
    std::vector<PrinterLine::Turn> turns;
    for (int i = 0; i < 6; ++i) turns.push_back(line.take());
    std::vector<std::thread> threads;
    for (int i = 5; i >= 0; --i) {  // the last place's thread waits first
        threads.emplace_back([&, i] {
            int c = 0;
            EXPECT_EQ(line.wait(turns[i], &c, Mode::Needs), Waited::Go);
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            events.add(std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --inside;
            turns[i].leave();
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(line.waiting(), 0u);
}

// Long work gives up its place: while it runs, a turn of another client that needs the printer is
// refused (also one that waited before the work began), one that needs nothing goes beside it,
// and the work's own client's turns and clean-ups come after it.
TEST(PrinterLine, LongWorkRefusesOthersAndKeepsItsOwnTurnsAndCleanUpsBehindIt) {
    PrinterLine line;
    int updater = 0, other = 0, departed = 0;
    PrinterLine::Turn update = line.take();
    PrinterLine::Turn early = line.take();  // another client's, already waiting
    Waited earlyWaited = Waited::Go;
    std::thread earlyThread([&] { earlyWaited = line.wait(early, &other, Mode::Needs); });
    ASSERT_EQ(line.wait(update, &updater, Mode::Needs), Waited::Go);
    std::optional<PrinterLine::Work> work;
    work.emplace(line.beginWork(update, &updater));
    earlyThread.join();
    EXPECT_EQ(earlyWaited, Waited::Refused);
    EXPECT_FALSE(early.held()) << "a refused turn gives its place back";
    EXPECT_EQ(line.workOf(), &updater);

    PrinterLine::Turn late = line.take();
    EXPECT_EQ(line.wait(late, &other, Mode::Needs), Waited::Refused);

    // Nothing of the printer: beside the work.
    PrinterLine::Turn beside = line.take();
    EXPECT_EQ(line.wait(beside, &other, Mode::Beside), Waited::Go);
    beside.leave();

    Events events;
    PrinterLine::Turn own = line.take(), cleanUp = line.take();
    std::thread ownThread([&] {
        EXPECT_EQ(line.wait(own, &updater, Mode::Needs), Waited::Go);
        events.add("own");
        own.leave();
    });
    std::thread cleanUpThread([&] {
        EXPECT_EQ(line.wait(cleanUp, &departed, Mode::After), Waited::Go);
        events.add("clean-up");
        cleanUp.leave();
    });
    untilWaiting(line, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "a turn ran beside the work";
    work.reset();
    ownThread.join();
    cleanUpThread.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"own", "clean-up"}));
    EXPECT_EQ(line.workOf(), nullptr);
}
