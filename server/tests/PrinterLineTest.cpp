#include "server/PrinterLine.h"

#include <gtest/gtest.h>

#include <algorithm>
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
Waited besideAs(PrinterLine& line, PrinterLine::Turn& turn, Mode mode, void* jobHolder, bool commandsPrinter,
                bool endsJob = false) {
    return line.waitBeside(turn, [=] { return PrinterLine::Standing{mode, jobHolder, commandsPrinter, endsJob}; });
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
// and a request not judged yet of its own client or of the job's, and a page of the job's. A stop
// or an end also waits for another client's waiting job turn.
TEST(PrinterLine, PagesAndControlsWaitOnlyForWhatActsOnTheJob) {
    int owner = 0, other = 0, jobs = 0;
    struct Case {
        const char* name;
        std::optional<Kind> earlier;  // none: not judged yet
        void* earlierOf;
        bool earlierAtWork;
        bool holds;     // a page, pause or resume
        bool holdsEnd;  // a stop or an end
        bool readItsJob = true;  // a control at work: it has read the job it acts on
    } cases[] = {
        {"another client's exchange at work", Kind::Exchange, &other, true, false, false},
        {"its own exchange waiting", Kind::Exchange, &owner, false, false, false},
        {"its own earlier control at work", Kind::Control, &owner, true, false, false},
        {"its own earlier control waiting", Kind::Control, &owner, false, true, true},
        {"its own earlier control at work, its job not read yet", Kind::Control, &owner, true, true, true, false},
        {"another client's control at work", Kind::Control, &other, true, false, false},
        {"another client's control waiting", Kind::Control, &other, false, false, false},
        {"another client's control at work, its job not read yet", Kind::Control, &other, true, false, false, false},
        {"another client's job turn waiting", Kind::JobTurn, &other, false, false, true},
        {"another client's request not judged yet", std::nullopt, &other, false, false, false},
        {"another client's job turn at work", Kind::JobTurn, &other, true, true, true},
        {"another client's page at work", Kind::Commit, &other, true, true, true},
        {"its own start waiting", Kind::JobTurn, &owner, false, true, true},
        {"its own page waiting", Kind::Commit, &owner, false, true, true},
        {"its own request not judged yet", std::nullopt, &owner, false, true, true},
        {"the job's client's request not judged yet", std::nullopt, &jobs, false, true, true},
        {"the job's client's page waiting", Kind::Commit, &jobs, false, true, true},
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
            if (c.readItsJob) line.decided(earlier);
        }
        // A page, a pause or resume, then a stop or end.
        for (auto [mine, ends] : {std::pair{Kind::Commit, false}, {Kind::Control, false}, {Kind::Control, true}}) {
            const bool holds = ends ? c.holdsEnd : c.holds;
            PrinterLine::Turn turn = line.take(&owner, mine);
            std::atomic<bool> went{false};
            std::thread t([&] {
                EXPECT_EQ(besideAs(line, turn, Mode::Needs, &jobs, false, ends), Waited::Go);
                went = true;
            });
            if (holds) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                EXPECT_FALSE(went) << c.name << ": went beside it" << (ends ? " (an end)" : "");
                earlier.leave();
            }
            t.join();
            EXPECT_TRUE(went) << c.name;
            if (holds) break;  // the earlier place is gone now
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
    // Held on the control's client, whoever holds the job (the updater's stop of nobody's job, or
    // of another's); another client's control that needs nothing of the printer goes beside the
    // work, also where the job is the updater's.
    void* const holders[] = {&updater, nullptr, &other};
    std::vector<PrinterLine::Turn> commands;
    for (size_t i = 0; i < std::size(holders); ++i) commands.push_back(line.take(&updater, Kind::Control));
    PrinterLine::Turn othersEnd = line.take(&other, Kind::Control);
    std::atomic<int> went{0};
    std::atomic<bool> othersWent{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < commands.size(); ++i) {
        threads.emplace_back([&, i] {
            EXPECT_EQ(besideAs(line, commands[i], Mode::Needs, holders[i], true), Waited::Go);
            line.decided(commands[i]);  // as the dispatcher does: its client's next control goes
            ++went;
        });
    }
    threads.emplace_back([&] {
        EXPECT_EQ(besideAs(line, othersEnd, Mode::Beside, &updater, true), Waited::Go);
        othersWent = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!othersWent && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_TRUE(othersWent) << "another client's control waited for the update";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(went, 0) << "a command to the printer went beside its own client's update";
    work.reset();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(went, 3);
}

// A job turn waits for the pages and controls at work that were judged before it, never for
// those judged after it: the running job's own go on beside another client's turn (a pause at
// work may be waiting for the job's next page), and however many of them come, the turn runs once
// those ahead of it are done. A later stop or end, the job's own too, waits for the turn, also
// while it still waits for its own turn; a later pause of another client goes on.
TEST(PrinterLine, AJobTurnWaitsOnlyForThePagesAndControlsJudgedBeforeIt) {
    int starter = 0, other = 0, late = 0, third = 0, jobs = 0;
    for (Kind ahead : {Kind::Commit, Kind::Control}) {
        PrinterLine line;
        Events events;
        PrinterLine::Turn setting = line.take(&other, Kind::Exchange);  // keeps the start waiting
        PrinterLine::Turn before = line.take(&other, ahead);
        ASSERT_EQ(besideAs(line, before, Mode::Needs, &jobs, false), Waited::Go);
        PrinterLine::Turn start = line.take(&starter, Kind::JobTurn);
        // A later stop of another client and an end of the job's own wait for the start, though
        // the start still waits.
        PrinterLine::Turn later = line.take(&late, Kind::Control);
        std::thread laterThread([&] {
            EXPECT_EQ(besideAs(line, later, Mode::Needs, &jobs, false, true), Waited::Go);
            events.add("later");
            later.leave();
        });
        // The job's own pages and controls go on beside it, one after another, and stay at work
        // (while a page of others is at work, it holds every later page and control back).
        std::vector<PrinterLine::Turn> jobsOwn;
        for (Kind own : {Kind::Control, Kind::Commit, Kind::Control}) {
            if (ahead == Kind::Commit) break;
            jobsOwn.push_back(line.take(&jobs, own));
            ASSERT_EQ(besideAs(line, jobsOwn.back(), Mode::Needs, &jobs, false), Waited::Go)
                << "the job's own work waited for another client's start";
            line.decided(jobsOwn.back());  // as the dispatcher does: its client's next goes
            if (own == Kind::Commit) jobsOwn.back().leave();  // a page of the job's holds the next
        }
        PrinterLine::Turn jobsEnd = line.take(&jobs, Kind::Control);
        std::thread jobsEndThread([&] {
            EXPECT_EQ(besideAs(line, jobsEnd, Mode::Needs, &jobs, false, true), Waited::Go);
            events.add("job's end");
            jobsEnd.leave();
        });
        if (ahead == Kind::Control) {
            // A later pause of another client goes on (a page of others at work would hold it).
            PrinterLine::Turn pause = line.take(&third, Kind::Control);
            EXPECT_EQ(besideAs(line, pause, Mode::Needs, &jobs, false), Waited::Go) << "a pause waited for the start";
        }
        std::thread starterThread([&] {
            EXPECT_EQ(line.wait(start, Mode::Needs), Waited::Go);
            events.add("start");
            start.leave();
        });
        setting.leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(events.take(), std::vector<std::string>{}) << "the start ran beside what was judged before it";
        events.add("before done");
        before.leave();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events.take().size() < 4 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        std::vector<std::string> seen = events.take();
        if (seen.size() == 4) std::sort(seen.begin() + 2, seen.end());  // the two ends in either order
        EXPECT_EQ(seen, (std::vector<std::string>{"before done", "start", "job's end", "later"}))
            << "the start waited for the job's own work judged after it, or a later end went first";
        jobsOwn.clear();  // lets a start that waited for them go, so that the threads end
        starterThread.join();
        laterThread.join();
        jobsEndThread.join();
    }
}

// What counts for a job turn is the order of judgement, not of arrival: a page that came after the
// start but was judged before it (the start's request was still being read) was judged against the
// job before it, and the start waits for it.
TEST(PrinterLine, AJobTurnWaitsForAPageJudgedBeforeItThoughItCameAfter) {
    int starter = 0, jobs = 0;
    PrinterLine line;
    Events events;
    PrinterLine::Turn start = line.take(&starter);  // not judged yet
    PrinterLine::Turn page = line.take(&jobs, Kind::Commit);
    ASSERT_EQ(besideAs(line, page, Mode::Needs, &jobs, false), Waited::Go);
    ASSERT_EQ(line.judge(start, &starter, Kind::JobTurn), Waited::Go);
    std::thread starterThread([&] {
        EXPECT_EQ(line.wait(start, Mode::Needs), Waited::Go);
        events.add("start");
        start.leave();
    });
    // Left a moment to go wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    events.add("page done");
    page.leave();
    starterThread.join();
    EXPECT_EQ(events.take(), (std::vector<std::string>{"page done", "start"}))
        << "the start ran beside a page judged before it";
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

// A turn of another client already waiting for the updater's held messages to be judged when the
// update begins is refused then, at once: its wait for earlier judgements ends with the work's
// beginning.
TEST(PrinterLine, LongWorkRefusesATurnThatWaitsToBeJudgedAsItBegins) {
    PrinterLine line;
    int updater = 0, other = 0;
    PrinterLine::Turn update = line.take(&updater, Kind::Exchange);
    PrinterLine::Turn held = line.take(&updater);  // the updater's poll, held back by its pacing
    PrinterLine::Turn start = line.take(&other);
    std::atomic<bool> judged{false};
    Waited waited = Waited::Go;
    std::thread judging([&] {
        waited = line.judge(start, &other, Kind::JobTurn, {}, Mode::Needs);
        judged = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(judged) << "judged before the updater's held message";
    ASSERT_EQ(line.wait(update, Mode::Needs), Waited::Go);
    std::optional<PrinterLine::Work> work;
    work.emplace(line.beginWork(update, &updater));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!judged && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_TRUE(judged) << "the refusal waited for the updater's message held back";
    line.judge(held, &updater, Kind::Exchange);  // lets a judgement that waited go
    judging.join();
    EXPECT_EQ(waited, Waited::Refused);
    EXPECT_FALSE(start.held()) << "a refused turn gives its place back";
}

// The updater's own job turn (its selection) waits for its update's end; while it waits it holds
// no other client's page or control that needs nothing of the printer (an end of nobody's job).
TEST(PrinterLine, TheUpdatersOwnJobTurnHoldsNobodyBesideTheUpdate) {
    PrinterLine line;
    int updater = 0, other = 0;
    std::optional<PrinterLine::Work> work;
    work.emplace(beginUpdate(line, &updater));
    PrinterLine::Turn selection = line.take(&updater, Kind::JobTurn);
    std::atomic<bool> selected{false};
    std::thread selecting([&] {
        EXPECT_EQ(line.wait(selection, Mode::Needs), Waited::Go);
        selected = true;
        selection.leave();
    });
    PrinterLine::Turn end = line.take(&other, Kind::Control);
    std::atomic<bool> ended{false};
    std::thread ending([&] {
        EXPECT_EQ(besideAs(line, end, Mode::Beside, nullptr, false, true), Waited::Go);
        ended = true;
        end.leave();
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_TRUE(ended) << "the end waited for the updater's own selection";
    EXPECT_FALSE(selected) << "the updater's selection ran beside its update";
    work.reset();
    selecting.join();
    ending.join();
    EXPECT_TRUE(selected);
}
