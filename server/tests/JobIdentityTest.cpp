// Every act on the print job acts only on the job it was judged against, and a page's outcomes go
// to the client that sent it: the job control handlers, the page store, the print worker and the
// page poller, through the real dispatch table against a scripted printer library.
#include <algorithm>
#include <tuple>

#include "PrintJobFixture.h"
#include "server/CommitJobApi.h"
#include "server/JobControlApi.h"

namespace {

using Kind = PrintJobFixture::Kind;
using Outcome = FakeJobSdk::Outcome;
using S = cQvPrinterService;

class JobIdentity : public PrintJobFixture {
protected:
    void start(int count) {
        send(job("startJob", "{\"count\":" + std::to_string(count) + "}"));
        ASSERT_EQ(state(), S::kPrinting);
    }
    int state() const { return m_service->m_printState; }
    void forget() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_sent.clear();
        m_to.clear();
    }
    void joinAll() {
        for (auto& t : m_threads) t.join();
        m_threads.clear();
    }
    // The worker's fault replies (a failed page's, with its cacheStatus) sent to anyone.
    std::vector<Json::Value> faultReplies() {
        std::vector<Json::Value> out;
        for (const auto& r : sent("commitJob", Kind::Reply))
            if (r["resultAck"].isMember("cacheStatus")) out.push_back(r);
        return out;
    }
    static auto libraryCalls() {
        const FakeJobSdk::Calls c = FakeJobSdk::calls();
        return std::make_tuple(c.startJob, c.endJob, c.pausePrint, c.stopPrint, c.resetPrinterStuts);
    }
};

// An act judged against a job that has ended since (here the one before the running job's start)
// leaves the running job as it is: nothing reset, paused, resumed, stopped or stored, nothing said
// to the printer, and no act reported to tell the job's owner of.
TEST_F(JobIdentity, EveryActOnAJobThatHasEndedLeavesTheNextJobAlone) {
    struct Case {
        const char* act;
        int state;  // the running job's, once its first page has printed
        std::string (*call)(S& s, uint32_t job, JobAct& act, void* client);
        const char* info;  // of its reply; empty: no reply
    } cases[] = {
        {"stopPrint", S::kPrinting,
         [](S& s, uint32_t job, JobAct& act, void*) {
             std::string text;
             const std::string name = "stopPrint";
             ApiRequest request{.text = text, .apiName = name, .status = {}};
             std::string reply = JobControlApi::stopPrintApi(s, job, &request);
             act = request.act;
             return reply;
         },
         "stop fail"},
        {"pausePrint", S::kPrinting,
         [](S& s, uint32_t job, JobAct& act, void*) { return JobControlApi::pausePrintApi(s, job, &act); },
         "pause success"},
        {"resumePrint", S::kPause,
         [](S& s, uint32_t job, JobAct& act, void*) { return JobControlApi::resumePrintApi(s, job, &act); },
         "resume success"},
        {"endJob", S::kPrinting, [](S& s, uint32_t job, JobAct&, void*) { return JobControlApi::endJobApi(s, job); },
         "endJob ok!"},
        {"commitJob", S::kPrinting,
         [](S& s, uint32_t job, JobAct&, void* client) { return CommitJobApi::commitJobApi(s, page(1), job, client); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        const uint32_t ended = m_service->jobId();
        start(3);
        send(page(1));
        ASSERT_TRUE(waitIdleWorker());
        m_service->m_printState = c.state;  // paused after its page, as a pause leaves it
        const uint32_t running = m_service->jobId();
        const auto calls = libraryCalls();
        const size_t pages = FakeJobSdk::sends().size(), texts = sent().size();
        JobAct act = JobAct::None;
        const std::string reply = c.call(*m_service, ended, act, this);
        Json::Value r;
        ApiReply::parse(reply, r);
        EXPECT_EQ(reply.empty() ? "" : info(r), c.info);
        EXPECT_EQ(act, JobAct::None);
        EXPECT_EQ(m_service->jobId(), running) << "the running job was reset";
        EXPECT_EQ(state(), c.state);
        ASSERT_TRUE(waitIdleWorker());
        EXPECT_EQ(FakeJobSdk::sends().size(), pages) << "a page was printed in the running job";
        EXPECT_EQ(libraryCalls(), calls) << "the printer was told";
        EXPECT_EQ(sent().size(), texts);
        send(job("endJob"));
    }
}

// A page's outcomes go to the client that sent it, whoever holds the job by the time they come:
// its copy notices, the answer to the commit that filled the ring (held until a page finished) and
// the worker's reply to a fault that pauses the job or ends it.
TEST_F(JobIdentity, APagesOutcomesGoToTheClientThatSentIt) {
    int holder = 0;
    for (int fault : {2, 22}) {
        SCOPED_TRACE(fault);
        start(5);
        forget();
        FakeJobSdk::script({Outcome{}, Outcome{}, Outcome{}, Outcome{}, Outcome{0, fault, "fault"}});
        FakeJobSdk::hold(true);
        send(page(1));
        ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
        for (int p = 2; p <= 5; ++p) send(page(1));
        ASSERT_EQ(sent("commitJob", Kind::Reply).size(), 4u) << "the fifth fills the ring";
        m_service->jobs.setOwner(&holder);
        FakeJobSdk::hold(false);
        // The fault reply of the last page comes after everything else of the pages.
        ASSERT_TRUE(waitFor([&] { return !faultReplies().empty(); }));
        EXPECT_EQ(sentTo(&holder).size(), 0u) << "the page's outcomes went to the job's holder";
        EXPECT_EQ(sentTo(this).size(), 5u + 4u + 1u) << "answers, notices and the fault reply";
        EXPECT_EQ(sent("commitJob", Kind::Notice).size(), 4u);
        m_service->jobs.setOwner(this);
        send(job("stopPrint"));
        EXPECT_EQ(state(), S::kIdle);
    }
}

// The worker acts on a failed page's job only while that job still runs. The job ended while the
// worker read the page's error, or while it ended the job on the printer, stays ended; the next
// job, started meanwhile, prints on: the worker neither ends it on the printer, pauses it nor
// resets it, and nobody hears of the old page's fault. The next job's start reaches the printer
// only once the worker's end of the old one there has been answered.
TEST_F(JobIdentity, TheWorkerLeavesAJobEndedWhileItTalkedAboutItsPage) {
    using Call = FakeJobSdk::Call;
    for (const auto& [window, fault] : {std::pair{Call::LastError, 22}, std::pair{Call::EndJob, 22},
                                        std::pair{Call::LastError, 2}, std::pair{Call::EndJob, 2}}) {
        SCOPED_TRACE(std::string(window == Call::LastError ? "its error read" : "its print end") +
                     (fault == 2 ? ", a fault that pauses" : ", a fault that ends the job"));
        forget();
        start(3);
        FakeJobSdk::script({Outcome{1, fault, "fault"}});
        FakeJobSdk::holdNext(window);
        send(page(3));
        ASSERT_TRUE(FakeJobSdk::waitHeld(5000));
        send(job("endJob"));
        ASSERT_EQ(state(), S::kIdle);
        const uint32_t ended = m_service->jobId();
        const size_t starts = sent("startJob").size();
        const int printerStarts = FakeJobSdk::calls().startJob;
        sendAsync(job("startJob", "{\"count\":1}"));
        ASSERT_TRUE(waitFor([&] { return m_service->jobId() != ended && state() == S::kPrinting; }));
        const uint32_t next = m_service->jobId();
        const int ends = FakeJobSdk::calls().endJob;
        if (window == Call::EndJob) {
            // Left a moment to go wrong: the start must wait for the worker's end of the old job.
            EXPECT_FALSE(waitFor([&] { return FakeJobSdk::calls().startJob > printerStarts; }, 300))
                << "the next job started on the printer before the worker's end of the old one was answered";
        }
        FakeJobSdk::letGo();
        ASSERT_TRUE(waitForCount("startJob", Kind::Any, starts + 1));
        ASSERT_TRUE(waitIdleWorker());
        joinAll();
        EXPECT_EQ(info(sent("startJob").back()), "startJob ok!");
        EXPECT_EQ(m_service->jobId(), next) << "the next job was reset";
        EXPECT_EQ(state(), S::kPrinting);
        EXPECT_EQ(FakeJobSdk::calls().endJob, ends) << "the worker ended the printer's next job";
        EXPECT_EQ(faultReplies().size(), 0u);
        send(job("endJob"));
    }
}

// A stop acts on the job as it stands when it goes, not as it stood when it was judged: one that
// waited for another client's earlier start stops the job that start began, and its owner hears
// of it.
TEST_F(JobIdentity, AStopThatWaitedForAStartStopsTheJobItStarted) {
    int ahead = 0, stopper = 0, probe = 0;
    PrinterLine::Turn first = m_service->line.take(&ahead);  // keeps the start waiting
    ASSERT_EQ(m_service->line.judge(first, &ahead, PrinterLine::Kind::Exchange), PrinterLine::Waited::Go);
    sendAsync(job("startJob", "{\"count\":1}"));
    ASSERT_TRUE(waitFor([&] { return m_service->line.waiting() == 2; }));
    sendAsync(job("stopPrint"), &stopper);
    ASSERT_TRUE(waitFor([&] { return m_service->line.waiting() == 3; }));
    // Judged once every place before it has been: the stop has been judged by then.
    PrinterLine::Turn after = m_service->line.take(&probe);
    m_service->line.judge(after, &probe, PrinterLine::Kind::Exchange);
    after.leave();
    EXPECT_EQ(state(), S::kIdle) << "the start ran before the turn ahead of it";
    first.leave();
    ASSERT_TRUE(waitFor([&] { return !sentTo(&stopper).empty(); }));
    joinAll();
    const Json::Value stop = sentTo(&stopper).front();
    EXPECT_EQ(stop["apiName"].asString(), "stopPrint");
    EXPECT_EQ(stop["resultAck"]["result"].asString(), "true") << info(stop);
    EXPECT_EQ(FakeJobSdk::calls().stopPrint, 1);
    EXPECT_EQ(state(), S::kIdle);
    const auto told = sentTo(this);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const Json::Value& v) {
        return info(v) == "the job was stopped by another client's stopPrint!";
    })) << "the owner was not told";
}

// The owner whose job another client's stop ended hears what ended it: the stop, when the printer
// took it or had nothing to stop (the stop itself ended the job then); the printer's error, for
// which its page failed too, when the printer refused the stop with one.
TEST_F(JobIdentity, TheOwnerHearsWhatEndedItsJob) {
    struct Case {
        const char* what;
        bool refused;
        int code;  // of the refusal
        const char* stopInfo;
        const char* told;  // the owner's notice
        int toldCode;
    } cases[] = {
        {"taken", false, 0, "stop success", "the job was stopped by another client's stopPrint!", -1},
        {"nothing to stop", true, 0, "stop fail", "the job was stopped by another client's stopPrint!", -1},
        {"refused with an error", true, 23, "stop fail", "printer closed", 23},
    };
    int stopper = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        start(2);
        send(page(1));
        ASSERT_TRUE(waitIdleWorker());
        if (c.refused) FakeJobSdk::refuseNextStop(c.code, c.code ? "printer closed" : "nothing to stop");
        sendAsync(job("stopPrint"), &stopper);
        joinAll();
        EXPECT_EQ(state(), S::kIdle);
        const auto replies = sentTo(&stopper);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(info(replies[0]), c.stopInfo);
        std::vector<Json::Value> told;
        for (const Json::Value& v : sentTo(this))
            if (v["apiName"] == "commitJob" && v["resultAck"]["cacheStatus"] == "cancel") told.push_back(v);
        ASSERT_EQ(told.size(), 1u) << "the owner was not told once that its job ended";
        EXPECT_EQ(info(told[0]), c.told);
        EXPECT_EQ(code(told[0]), c.toldCode);
        EXPECT_EQ(result(told[0]), -1);
    }
}

// The server is shutting down: a start still waiting in the printer's line begins nothing, and
// gives its place back at once, whatever is ahead of it.
TEST_F(JobIdentity, AStartWaitingInTheLineAtShutDownBeginsNothing) {
    int ahead = 0;
    PrinterLine::Turn first = m_service->line.take(&ahead);
    ASSERT_EQ(m_service->line.judge(first, &ahead, PrinterLine::Kind::Exchange), PrinterLine::Waited::Go);
    sendAsync(job("startJob", "{\"count\":1}"));
    ASSERT_TRUE(waitFor([&] { return m_service->line.waiting() == 2; }));
    m_service->beginStopping();
    EXPECT_TRUE(waitFor([&] { return m_service->line.waiting() == 1; })) << "the start still waits in the line";
    first.leave();
    joinAll();
    EXPECT_EQ(FakeJobSdk::calls().startJob, 0) << "the start went on to the printer";
    EXPECT_TRUE(sent("startJob").empty());
    EXPECT_EQ(state(), S::kIdle);
}

// Another client's start waiting in the line holds back only the stops and ends that came after
// it: the job's owner's pause goes beside it, on the job it was judged against, and is answered
// while the start still waits.
TEST_F(JobIdentity, APauseGoesBesideAnotherClientsWaitingStart) {
    int ahead = 0, starter = 0, probe = 0;
    start(3);
    FakeJobSdk::hold(true);
    send(page(1));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
    PrinterLine::Turn first = m_service->line.take(&ahead);  // keeps the start waiting
    ASSERT_EQ(m_service->line.judge(first, &ahead, PrinterLine::Kind::Exchange), PrinterLine::Waited::Go);
    sendAsync(job("startJob", "{\"count\":1}"), &starter);
    ASSERT_TRUE(waitFor([&] { return m_service->line.waiting() == 2; }));
    PrinterLine::Turn after = m_service->line.take(&probe);  // judged once the start has been
    m_service->line.judge(after, &probe, PrinterLine::Kind::Exchange);
    after.leave();
    sendAsync(job("pausePrint"));
    ASSERT_TRUE(waitFor([] { return FakeJobSdk::calls().pausePrint == 1; })) << "the pause waited for the start";
    FakeJobSdk::hold(false);
    EXPECT_TRUE(waitForCount("pausePrint", Kind::Any, 1));
    EXPECT_TRUE(sentTo(&starter).empty()) << "the start did not wait";
    first.leave();
    joinAll();
    ASSERT_EQ(sent("pausePrint").size(), 1u);
    EXPECT_EQ(info(sent("pausePrint")[0]), "pause success");
    ASSERT_EQ(sentTo(&starter).size(), 1u);
    EXPECT_EQ(info(sentTo(&starter)[0]), "another client's job is running!");
    EXPECT_EQ(state(), S::kPause);
    send(job("endJob"));
}

}  // namespace
