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
using Kind = PrinterLine::Kind;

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

// A page or control whose standing does not change while it waits.
Waited besideAs(PrinterLine& line, PrinterLine::Turn& turn, Mode mode, void* jobHolder, bool commandsPrinter) {
    return line.waitBeside(turn, [=] { return PrinterLine::Standing{mode, jobHolder, commandsPrinter}; });
}

// Long work of the updater under way in the line: its place taken, its turn come, its work begun.
PrinterLine::Work beginUpdate(PrinterLine& line, void* updater) {
    PrinterLine::Turn update = line.take(updater, Kind::Exchange);
    EXPECT_EQ(line.wait(update, Mode::Needs), Waited::Go);
    return line.beginWork(update, updater);
}

}  // namespace

// Turns run one at a time, in the order their places were taken, whatever order their threads
// come to wait in.
TEST(PrinterLine, TurnsRunOneAtATimeInTheOrderTaken) {
    PrinterLine line;
    Events events;
    std::atomic<int> inside{0}, most{0};
    int c = 0;
    std::vector<PrinterLine::Turn> turns;
    for (int i = 0; i < 6; ++i) turns.push_back(line.take(&c, PrinterLine::Kind::Exchange));
    std::vector<std::thread> threads;
    for (int i = 5; i >= 0; --i) {  // the last place's thread waits first
        threads.emplace_back([&, i] {
            EXPECT_EQ(line.wait(turns[i], Mode::Needs), Waited::Go);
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
    PrinterLine::Turn update = line.take(&updater, Kind::Exchange);
    PrinterLine::Turn early = line.take(&other, Kind::Exchange);  // another client's, already waiting
    Waited earlyWaited = Waited::Go;
    std::thread earlyThread([&] { earlyWaited = line.wait(early, Mode::Needs); });
    ASSERT_EQ(line.wait(update, Mode::Needs), Waited::Go);
    std::optional<PrinterLine::Work> work;
    work.emplace(line.beginWork(update, &updater));
    earlyThread.join();
    EXPECT_EQ(earlyWaited, Waited::Refused);
    EXPECT_FALSE(early.held()) << "a refused turn gives its place back";
    EXPECT_EQ(line.workOf(), &updater);

    PrinterLine::Turn late = line.take(&other, Kind::JobTurn);
    EXPECT_EQ(line.wait(late, Mode::Needs), Waited::Refused);

    // Nothing of the printer: beside the work.
    PrinterLine::Turn beside = line.take(&other, Kind::JobTurn);
    EXPECT_EQ(line.wait(beside, Mode::Beside), Waited::Go);
    beside.leave();

    Events events;
    PrinterLine::Turn own = line.take(&updater, Kind::JobTurn), cleanUp = line.take(&departed, Kind::JobTurn);
    std::thread ownThread([&] {
        EXPECT_EQ(line.wait(own, Mode::Needs), Waited::Go);
        events.add("own");
        own.leave();
    });
    std::thread cleanUpThread([&] {
        EXPECT_EQ(line.wait(cleanUp, Mode::After), Waited::Go);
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

// Places are judged one at a time in the order they were taken, whatever order their threads come
// in: a later place's decision waits for every earlier one's.
TEST(PrinterLine, PlacesAreJudgedInTheOrderTaken) {
    PrinterLine line;
    Events events;
    int c = 0;
    std::vector<PrinterLine::Turn> turns;
    for (int i = 0; i < 5; ++i) turns.push_back(line.take());
    std::vector<std::thread> threads;
    for (int i = 4; i >= 0; --i) {  // the last place's thread comes first
        threads.emplace_back([&, i] {
            line.judge(turns[i], &c, Kind::Exchange, [&] {
                events.add(std::to_string(i));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // A place given back unjudged holds nobody.
    PrinterLine::Turn gone = line.take(), after = line.take();
    gone.leave();
    line.judge(after, &c, Kind::Control);
}

// A page or control goes beside the turns: neither another request's exchange nor an earlier
// control holds it; its own client's waiting start does, and so does a page or job turn at work,
// and a request not judged yet of its own client or of the job's, and a page of the job's.
TEST(PrinterLine, PagesAndControlsWaitOnlyForWhatActsOnTheJob) {
    int owner = 0, other = 0, jobs = 0;
    struct Case {
        const char* name;
        std::optional<Kind> earlier;  // none: not judged yet
        void* earlierOf;
        bool earlierAtWork;
        bool holds;
    } cases[] = {
        {"another client's exchange at work", Kind::Exchange, &other, true, false},
        {"its own exchange waiting", Kind::Exchange, &owner, false, false},
        {"its own earlier control at work", Kind::Control, &owner, true, false},
        {"another client's control at work", Kind::Control, &other, true, false},
        {"another client's job turn waiting", Kind::JobTurn, &other, false, false},
        {"another client's request not judged yet", std::nullopt, &other, false, false},
        {"another client's job turn at work", Kind::JobTurn, &other, true, true},
        {"another client's page at work", Kind::Commit, &other, true, true},
        {"its own start waiting", Kind::JobTurn, &owner, false, true},
        {"its own page waiting", Kind::Commit, &owner, false, true},
        {"its own request not judged yet", std::nullopt, &owner, false, true},
        {"the job's client's request not judged yet", std::nullopt, &jobs, false, true},
        {"the job's client's page waiting", Kind::Commit, &jobs, false, true},
    };
    for (const Case& c : cases) {
        PrinterLine line;
        PrinterLine::Turn blocker = line.take(&other, Kind::Exchange);  // keeps turns behind it waiting
        PrinterLine::Turn earlier = c.earlier ? line.take(c.earlierOf, *c.earlier) : line.take(c.earlierOf);
        if (c.earlierAtWork) {
            blocker.leave();
            const bool beside = *c.earlier == Kind::Commit || *c.earlier == Kind::Control;
            ASSERT_EQ(beside ? besideAs(line, earlier, Mode::Needs, nullptr, false) : line.wait(earlier, Mode::Needs),
                      Waited::Go)
                << c.name;
        }
        for (Kind mine : {Kind::Commit, Kind::Control}) {
            PrinterLine::Turn turn = line.take(&owner, mine);
            std::atomic<bool> went{false};
            std::thread t([&] {
                EXPECT_EQ(besideAs(line, turn, Mode::Needs, &jobs, false), Waited::Go);
                went = true;
            });
            if (c.holds) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                EXPECT_FALSE(went) << c.name << ": went beside it";
                earlier.leave();
            }
            t.join();
            EXPECT_TRUE(went) << c.name;
            if (c.holds) break;  // the earlier place is gone now
        }
    }
}

// A page of the job's holds another client's control back until it is done, also while it waits
// behind its own client's start: the control that came after the page sees it stored.
TEST(PrinterLine, AJobsPageHoldsAnotherClientsControlUntilItIsDone) {
    PrinterLine line;
    Events events;
    int jobs = 0, third = 0, other = 0;
    PrinterLine::Turn setting = line.take(&other, Kind::Exchange);  // keeps the start waiting
    PrinterLine::Turn start = line.take(&jobs, Kind::JobTurn);
    PrinterLine::Turn page = line.take(&jobs, Kind::Commit);
    PrinterLine::Turn stop = line.take(&third, Kind::Control);
    std::thread starter([&] {
        EXPECT_EQ(line.wait(start, Mode::Needs), Waited::Go);
        events.add("start");
        start.leave();
    });
    std::thread pager([&] {
        EXPECT_EQ(besideAs(line, page, Mode::Needs, &jobs, false), Waited::Go);
        events.add("page");
        page.leave();
    });
    std::thread stopper([&] {
        EXPECT_EQ(besideAs(line, stop, Mode::Needs, &jobs, false), Waited::Go);
        events.add("stop");
        stop.leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "went before the setting was done";
    setting.leave();
    starter.join();
    pager.join();
    stopper.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"start", "page", "stop"}));
}

// During long work another client's page or control is refused at once; the work's own client's
// run beside it, but for a control that would send the printer a command: that one waits for the
// work's end.
TEST(PrinterLine, LongWorkRefusesOthersPagesAndControlsButNotItsOwn) {
    PrinterLine line;
    int updater = 0, other = 0;
    std::optional<PrinterLine::Work> work;
    work.emplace(beginUpdate(line, &updater));
    for (Kind kind : {Kind::Commit, Kind::Control}) {
        PrinterLine::Turn own = line.take(&updater, kind), others = line.take(&other, kind);
        EXPECT_EQ(besideAs(line, own, Mode::Needs, &updater, false), Waited::Go);
        EXPECT_EQ(besideAs(line, others, Mode::Needs, &updater, false), Waited::Refused);
        EXPECT_FALSE(others.held());
        own.leave();
        PrinterLine::Turn beside = line.take(&other, kind);
        EXPECT_EQ(besideAs(line, beside, Mode::Beside, &updater, false), Waited::Go);
    }
    PrinterLine::Turn command = line.take(&updater, Kind::Control);
    std::atomic<bool> went{false};
    std::thread t([&] {
        EXPECT_EQ(besideAs(line, command, Mode::Needs, &updater, true), Waited::Go);
        went = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(went) << "a command to the printer went beside its own client's update";
    work.reset();
    t.join();
    EXPECT_TRUE(went);
}

// A job turn whose time comes while a page or control that went ahead of it is at work waits for
// it: that one acts on the job it was judged against, not on one the turn starts under it. Once
// due, the job turn holds later pages and controls of others back, so they cannot keep it
// waiting; the running job's own go on (a pause at work may be waiting for the job's next page).
TEST(PrinterLine, AJobTurnWaitsForThePagesAndControlsAtWorkThatWentAheadOfIt) {
    int starter = 0, other = 0, late = 0, jobs = 0;
    for (Kind ahead : {Kind::Commit, Kind::Control}) {
        PrinterLine line;
        Events events;
        PrinterLine::Turn setting = line.take(&other, Kind::Exchange);  // keeps the start waiting
        PrinterLine::Turn start = line.take(&starter, Kind::JobTurn);
        PrinterLine::Turn beside = line.take(&other, ahead);
        ASSERT_EQ(besideAs(line, beside, Mode::Needs, nullptr, false), Waited::Go) << "went ahead of the start";
        std::thread starterThread([&] {
            EXPECT_EQ(line.wait(start, Mode::Needs), Waited::Go);
            events.add("start");
            start.leave();
        });
        setting.leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(events.take(), std::vector<std::string>{}) << "the start ran beside what went ahead of it";
        // Due now: a later page or control waits for it.
        PrinterLine::Turn later = line.take(&late, Kind::Control);
        std::thread laterThread([&] {
            EXPECT_EQ(besideAs(line, later, Mode::Needs, nullptr, false), Waited::Go);
            events.add("later");
            later.leave();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(events.take(), std::vector<std::string>{}) << "a later control went before a due start";
        // The job's own page goes (while a page of others at work holds every later page back).
        PrinterLine::Turn jobsPage = line.take(&jobs, Kind::Commit);
        std::atomic<bool> jobsPageWent{false};
        std::thread jobsPageThread([&] {
            EXPECT_EQ(besideAs(line, jobsPage, Mode::Needs, &jobs, false), Waited::Go);
            jobsPageWent = true;
            jobsPage.leave();
        });
        if (ahead == Kind::Control) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!jobsPageWent && std::chrono::steady_clock::now() < end) std::this_thread::yield();
            EXPECT_TRUE(jobsPageWent) << "the job's own page waited for a due start";
        }
        events.add("ahead done");
        beside.leave();
        starterThread.join();
        laterThread.join();
        jobsPageThread.join();
        EXPECT_EQ(events.take(), (std::vector<std::string>{"ahead done", "start", "later"}));
    }
}

// A page or control goes on the job as it stands when it goes: the job's holder is read afresh,
// so a start taken while the control waited makes the new job's earlier requests hold it back.
TEST(PrinterLine, APageOrControlGoesOnTheJobAsItStandsWhenItGoes) {
    PrinterLine line;
    Events events;
    int starter = 0, third = 0;
    std::atomic<void*> holder{nullptr};
    PrinterLine::Turn start = line.take(&starter, Kind::JobTurn);
    ASSERT_EQ(line.wait(start, Mode::Needs), Waited::Go);
    PrinterLine::Turn page = line.take(&starter);  // the starter's next request, not judged yet
    PrinterLine::Turn stop = line.take(&third, Kind::Control);
    std::thread stopper([&] {
        EXPECT_EQ(line.waitBeside(stop, [&] { return PrinterLine::Standing{Mode::Needs, holder.load(), false}; }),
                  Waited::Go);
        events.add("stop");
        stop.leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    holder = &starter;  // the start has taken the job
    start.leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "went before the job's earlier request was judged";
    events.add("page");
    line.judge(page, &starter, Kind::Commit);
    page.leave();
    stopper.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"page", "stop"}));
}

// While another client's long work runs, a turn that needs the printer is refused as it is judged,
// though places before it are still to be judged (the updater's messages held by its pacing); the
// updater's own turn and a gated turn (passed over by its gate instead) keep their order.
TEST(PrinterLine, LongWorkRefusesAnotherClientsTurnWhateverIsStillToBeJudged) {
    PrinterLine line;
    int updater = 0, other = 0;
    std::optional<PrinterLine::Work> work;
    work.emplace(beginUpdate(line, &updater));
    PrinterLine::Turn held = line.take(&updater);  // the updater's poll, held back by its pacing
    for (Kind kind : {Kind::JobTurn, Kind::Exchange}) {
        PrinterLine::Turn turn = line.take(&other);
        std::atomic<bool> decided{false}, judged{false};
        Waited waited = Waited::Go;
        std::thread judging([&] {
            waited = line.judge(turn, &other, kind, [&] { decided = true; }, Mode::Needs);
            judged = true;
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!judged && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        if (!judged) {
            ADD_FAILURE() << "the refusal waited for the updater's message held back";
            line.judge(held, &updater, Kind::Exchange);
        }
        judging.join();
        if (!judged.load() || HasFailure()) return;
        EXPECT_EQ(waited, Waited::Refused);
        EXPECT_FALSE(decided);
        EXPECT_FALSE(turn.held()) << "a refused turn gives its place back";
    }
    Events events;
    PrinterLine::Turn own = line.take(&updater), gated = line.take(&other);
    std::thread ownThread([&] {
        EXPECT_EQ(line.judge(own, &updater, Kind::JobTurn, [&] { events.add("own"); }, Mode::Needs), Waited::Go);
    });
    std::thread gatedThread([&] {
        EXPECT_EQ(line.judge(gated, &other, Kind::Exchange, [&] { events.add("gated"); }, Mode::After), Waited::Go);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "judged before the updater's held message";
    line.judge(held, &updater, Kind::Exchange);
    ownThread.join();
    gatedThread.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"own", "gated"}));
}
