// The print queue, its worker, the job control requests and the page poller, through the real
// dispatch table against a scripted printer library.
#include "PrintJobFixture.h"

namespace {

using Kind = PrintJobFixture::Kind;
using Outcome = FakeJobSdk::Outcome;

class PrintJob : public PrintJobFixture {
protected:
    void start(int count) {
        send(job("startJob", "{\"count\":" + std::to_string(count) + "}"));
        ASSERT_EQ(m_service->m_printState, 1);
    }
    int state() const { return m_service->m_printState; }
    // A job of three copies whose first page the library holds at the printer, and a pause asked
    // for: returns once the library has the pause (the page still held).
    void pauseAtAHeldPage() {
        start(3);
        FakeJobSdk::hold(true);
        send(page(1));
        ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
        sendAsync(job("pausePrint"));
        ASSERT_TRUE(waitFor([] { return FakeJobSdk::calls().pausePrint == 1; }));
    }
    // The worker's fault reply (it goes out after the job has been reset).
    Json::Value faultReply() {
        Json::Value fault;
        waitFor([&] {
            for (const auto& r : sent("commitJob", Kind::Reply))
                if (r["resultAck"].isMember("cacheStatus")) fault = r;
            return !fault.isNull();
        });
        return fault;
    }
};

TEST_F(PrintJob, ThreePagesOfTwoCopiesPrintInOrderWithOneNoticePerCopy) {
    start(6);
    for (int p = 0; p < 3; ++p) send(page(2, "\"page" + std::to_string(p + 1) + "\""));
    ASSERT_TRUE(waitForCount("commitJob", Kind::Notice, 6));
    ASSERT_TRUE(waitIdleWorker());
    const auto replies = sent("commitJob", Kind::Reply);
    ASSERT_EQ(replies.size(), 3u);
    for (const auto& r : replies) EXPECT_EQ(info(r), "commitJob ok!");
    const auto notices = sent("commitJob", Kind::Notice);
    for (size_t i = 0; i < notices.size(); ++i) {
        EXPECT_EQ(notices[i]["resultAck"]["printQuantity"].asInt(), int(i / 2) + 1) << i;  // the page number
        EXPECT_EQ(notices[i]["resultAck"]["onPrintPageCompleted"].asInt(), int(i % 2) + 1) << i;
    }
    const auto sends = FakeJobSdk::sends();
    ASSERT_EQ(sends.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(sends[p].page, p + 1);
        EXPECT_EQ(sends[p].quantity, 2);
        EXPECT_EQ(sends[p].printData, "\"page" + std::to_string(p + 1) + "\"\n");
    }
    EXPECT_EQ(m_service->m_printedCount, 6);
    send(job("endJob"));
    EXPECT_EQ(info(sent("endJob").back()), "endJob ok!");
    EXPECT_EQ(state(), 0);
}

TEST_F(PrintJob, SixQuickCommitsFourAnsweredAtOnceTheFifthWhenAPageFinishesTheSixthRefused) {
    start(6);
    FakeJobSdk::hold(true);
    send(page(1, "1"));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));  // page 1 in flight, ring slot still taken
    for (int p = 2; p <= 6; ++p) send(page(1, std::to_string(p)));
    EXPECT_EQ(sent("commitJob", Kind::Reply).size(), 4u) << "pages 1-4 answered, 5 fills the ring, 6 refused";
    EXPECT_EQ(m_service->printQueue.pending(), 5);
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitForCount("commitJob", Kind::Reply, 5));
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(sent("commitJob", Kind::Reply).size(), 5u);
    const auto sends = FakeJobSdk::sends();
    ASSERT_EQ(sends.size(), 5u);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(sends[p].printData, std::to_string(p + 1) + "\n");
}

TEST_F(PrintJob, CommitsOutsideAJobAndPagesWithoutParametersAreRefused) {
    send(page(1));
    EXPECT_TRUE(sent().empty()) << "no job: no reply";
    start(1);
    send(job("commitJob", "{\"printData\":\"x\",\"printerImageProcessingInfo\":{}}"));
    send(job("commitJob", "{\"printData\":\"x\"}"));
    const auto replies = sent("commitJob");
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& r : replies) {
        EXPECT_EQ(code(r), 26);
        EXPECT_EQ(info(r), "parameter json error");
    }
    EXPECT_EQ(m_service->printQueue.pending(), 0);
}

// Faults the printer reports while a page of three copies prints after one copy.
struct FaultCase {
    int code;
    bool pauses;
};

class PrintFault : public PrintJob, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrintFault, PauseClassFaultsPauseAndResendTheMissingCopiesOthersCancel) {
    const FaultCase c = GetParam();
    start(3);
    FakeJobSdk::script({Outcome{1, c.code, "fault"}});
    send(page(3));
    const Json::Value fault = faultReply();
    EXPECT_EQ(code(fault), c.code);
    EXPECT_EQ(result(fault), -1);
    EXPECT_EQ(info(fault), "fault");
    EXPECT_EQ(FakeJobSdk::calls().endJob, 1);
    if (!c.pauses) {
        EXPECT_EQ(fault["resultAck"]["cacheStatus"].asString(), "cancel");
        EXPECT_TRUE(waitFor([&] { return state() == 0; }));
        EXPECT_EQ(m_service->printQueue.pending(), 0);
        return;
    }
    EXPECT_EQ(fault["resultAck"]["cacheStatus"].asString(), "pause");
    EXPECT_TRUE(waitFor([&] { return state() == 2 && m_service->printerFree; }));
    send(job("resumePrint"));
    EXPECT_EQ(info(sent("resumePrint").back()), "resume success");
    EXPECT_EQ(FakeJobSdk::calls().lastPageCounter, 1);
    EXPECT_EQ(FakeJobSdk::calls().lastPagesLeft, 2);
    ASSERT_TRUE(waitIdleWorker());
    const auto sends = FakeJobSdk::sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].page, 1);
    EXPECT_EQ(sends[1].quantity, 2) << "only the missing copies";
    EXPECT_EQ(m_service->m_printedCount, 3);
    const auto notices = sent("commitJob", Kind::Notice);
    ASSERT_EQ(notices.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(notices[i]["resultAck"]["onPrintPageCompleted"].asInt(), i + 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, PrintFault,
                         ::testing::Values(FaultCase{1, true}, FaultCase{2, true}, FaultCase{13, true},
                                           FaultCase{27, true}, FaultCase{22, false}, FaultCase{9, false},
                                           FaultCase{23, false}));

// A page pauses on a fault while another request holds the printer (a setting, an update): the
// worker's pause sets the printer free for others, but not from under the holder.
TEST_F(PrintJob, APagePausedOnAFaultLeavesAHeldPrinterHeld) {
    start(3);
    FakeJobSdk::script({Outcome{1, 2, "fault"}});
    FakeJobSdk::hold(true);
    send(page(3));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
    int holder = 0;
    ASSERT_TRUE(m_service->holdPrinter(&holder));
    FakeJobSdk::hold(false);
    EXPECT_EQ(faultReply()["resultAck"]["cacheStatus"].asString(), "pause");
    ASSERT_TRUE(waitFor([&] { return state() == cQvPrinterService::kPause; }));
    m_service->printWorker.wakePaused();  // the pause wait looks again
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(m_service->printerFree) << "freed under its holder";
    m_service->releasePrinter();
    send(job("stopPrint"));
}

TEST_F(PrintJob, APageThePrinterNeverConfirmsIsResentAFewTimesThenTheJobIsCancelled) {
    start(2);
    FakeJobSdk::always(Outcome{0, 0, "no error!"});
    send(page(2));
    send(page(2));
    const Json::Value last = faultReply();
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(FakeJobSdk::sends().size(), size_t(1 + PrintWorker::kMaxResends));
    for (const auto& s : FakeJobSdk::sends()) EXPECT_EQ(s.page, 1);
    EXPECT_EQ(code(last), PrintWorker::kUnconfirmedCode);
    EXPECT_EQ(last["resultAck"]["cacheStatus"].asString(), "cancel");
    EXPECT_EQ(m_service->printQueue.pending(), 0);
}

TEST_F(PrintJob, AnUnconfirmedCopyIsResentAndThePageThenFinishes) {
    start(2);
    FakeJobSdk::script({Outcome{1, 0, "no error!"}});
    send(page(2));
    ASSERT_TRUE(waitIdleWorker());
    const auto sends = FakeJobSdk::sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].quantity, 1);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(m_service->m_printedCount, 2);
}

TEST_F(PrintJob, StopPrintWaitsForThePageInFlightAndDropsTheRest) {
    start(3);
    FakeJobSdk::hold(true);
    send(page(1));
    send(page(1));
    send(page(1));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
    sendAsync(job("stopPrint"));
    ASSERT_TRUE(waitFor([] { return FakeJobSdk::calls().stopPrint == 1; }));
    EXPECT_TRUE(sent("stopPrint").empty()) << "the stop waits for the page in flight";
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitForCount("stopPrint", Kind::Any, 1));
    const Json::Value stop = sent("stopPrint").front();
    EXPECT_EQ(stop["resultAck"]["result"].asString(), "true");
    EXPECT_EQ(info(stop), "stop success");
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(FakeJobSdk::sends().size(), 1u);
    EXPECT_EQ(state(), 0);

    // The next job prints from its first page.
    start(1);
    send(page(1, "\"again\""));
    ASSERT_TRUE(waitFor([] { return FakeJobSdk::sends().size() == 2; }));
    EXPECT_EQ(FakeJobSdk::sends()[1].page, 1);
}

TEST_F(PrintJob, PauseAndStopTogetherDoNotDeadlock) {
    start(3);
    FakeJobSdk::hold(true);
    send(page(1));
    send(page(1));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
    sendAsync(job("pausePrint"));
    ASSERT_TRUE(waitFor([] { return FakeJobSdk::calls().pausePrint == 1; }));
    sendAsync(job("stopPrint"));
    ASSERT_TRUE(waitFor([] { return FakeJobSdk::calls().stopPrint == 1; }));
    FakeJobSdk::releaseOne();
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitForCount("stopPrint", Kind::Any, 1, 10000)) << "deadlock between pausePrint and stopPrint";
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(state(), 0);
}

TEST_F(PrintJob, PauseHoldsTheNextPageUntilResumeAndAPausedCommitIsStoredWithoutReply) {
    pauseAtAHeldPage();
    if (HasFatalFailure()) return;
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitForCount("pausePrint", Kind::Any, 1));
    EXPECT_EQ(info(sent("pausePrint").front()), "pause success");
    send(page(2));
    EXPECT_EQ(sent("commitJob", Kind::Reply).size(), 1u) << "the paused commit has no reply";
    // Spurious wake-ups do not unpause the worker.
    for (int i = 0; i < 5; ++i) m_service->printWorker.wakePaused();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FakeJobSdk::sends().size(), 1u);
    send(job("pausePrint"));
    EXPECT_EQ(info(sent("pausePrint").back()), "pause success") << "a second pause answers at once";
    send(job("resumePrint"));
    EXPECT_EQ(info(sent("resumePrint").back()), "resume success");
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(FakeJobSdk::sends().size(), 2u);
    EXPECT_EQ(FakeJobSdk::sends()[1].quantity, 2);
}

// An update and the job's pages take turns on the printer. Updates that count their library
// calls and answer at once; the client trusted with them.
class UpdateBesidePages : public PrintJob {
protected:
    void SetUp() override {
        PrintJob::SetUp();
        s_updates = 0;
        m_service->sdk().updateFirmware = [](const char*, const char*, const char*, const char*, int) {
            ++s_updates;
            return true;
        };
        m_service->clientOrigins.add(this, std::nullopt);
    }
    void TearDown() override {
        m_service->clientOrigins.remove(this);
        PrintJob::TearDown();
    }
    static std::string update() { return job("updateFirmware", R"({"fileName":"fw.bin","strSwVersion":"5.00"})"); }
    static inline std::atomic<int> s_updates{0};
};

// An update asked for while a page is at the printer, or while pages of the printing job wait,
// is not let in: the library is not asked and the printer is not kept from others (the job's
// owner, as here, gets no reply). A page in hand whose copies have all come out no longer keeps
// it out. An update let in holds off the pages that come after it until it has ended.
TEST_F(UpdateBesidePages, AnUpdateIsNotLetInBesideThePagesAndHoldsOffLaterOnes) {
    start(3);
    FakeJobSdk::hold(true);
    send(page(1, "\"1\""));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
    send(update());  // the page at the printer
    send(page(1, "\"2\""));
    FakeJobSdk::releaseOne();
    ASSERT_TRUE(FakeJobSdk::waitForCommits(2, 5000));
    send(page(1, "\"3\""));
    send(update());  // the second page at the printer, the third waiting
    EXPECT_EQ(s_updates, 0);
    EXPECT_TRUE(sent("updateFirmware").empty());
    EXPECT_TRUE(m_service->printerFree);
    // The last page printed whole: done with the printer while the worker still counts it.
    FakeJobSdk::releaseOne();
    ASSERT_TRUE(FakeJobSdk::waitForCommits(3, 5000));
    FakeJobSdk::releaseOne();
    ASSERT_TRUE(waitForCount("commitJob", Kind::Notice, 3));
    EXPECT_FALSE(m_service->pagesOnTheLine());
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(sent("commitJob", Kind::Reply).size(), 3u);
    EXPECT_EQ(FakeJobSdk::sends().size(), 3u);

    // Let in, not begun yet: a page that comes now is not taken.
    int other = 0;
    ASSERT_EQ(m_service->holdPrinterForUpdate(&other), cQvPrinterService::UpdateHold::Held);
    send(page(1, "\"held off\""));
    EXPECT_EQ(sent("commitJob", Kind::Reply).size(), 3u);
    EXPECT_EQ(m_service->printQueue.pending(), 0);
    m_service->releasePrinter();
    send(page(1, "\"4\""));
    EXPECT_EQ(info(sent("commitJob", Kind::Reply).back()), "commitJob ok!");
    ASSERT_TRUE(waitIdleWorker());
    EXPECT_EQ(FakeJobSdk::sends().back().printData, "\"4\"\n");

    send(update());
    EXPECT_EQ(s_updates, 1);
    ASSERT_EQ(sent("updateFirmware").size(), 1u);
    EXPECT_EQ(info(sent("updateFirmware").back()), "updateFirmwareApi ok!");
}

// An update is not let in while the printer still talks about a job, though no page of it waits:
// while the printer answers an end's command, while it cuts short a page a stop ended (the stop
// waits for the page in hand), while a stop is under way. Once that talk is over it is let in.
TEST_F(UpdateBesidePages, AnUpdateIsNotLetInWhileThePrinterStillTalksAboutAJob) {
    const auto joinAll = [this] {
        for (auto& t : m_threads) t.join();
        m_threads.clear();
    };
    struct Case {
        const char* talk;
        std::function<void()> begin, end;
    } cases[] = {
        {"an end's command",
         [&] {
             FakeJobSdk::holdNext(FakeJobSdk::Call::EndJob);
             sendAsync(job("endJob"));
             ASSERT_TRUE(FakeJobSdk::waitHeld(5000));
             ASSERT_EQ(state(), cQvPrinterService::kIdle);
         },
         [&] { FakeJobSdk::letGo(); }},
        {"a page cut short by a stop",
         [&] {
             FakeJobSdk::hold(true);
             send(page(1));
             ASSERT_TRUE(FakeJobSdk::waitForCommits(1, 5000));
             sendAsync(job("stopPrint"));
             // The stop has had its answer and ended the job: it waits for the page in hand.
             ASSERT_TRUE(waitFor([&] {
                 return FakeJobSdk::calls().stopPrint == 1 && state() == cQvPrinterService::kIdle;
             }));
         },
         [&] { FakeJobSdk::hold(false); }},
        {"a stop under way",
         [&] { m_service->m_printState = cQvPrinterService::kStopping; },
         [&] { m_service->m_printState = cQvPrinterService::kPrinting; }},
    };
    int other = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talk);
        FakeJobSdk::reset();
        start(3);
        c.begin();
        if (HasFatalFailure()) return;
        EXPECT_EQ(m_service->holdPrinterForUpdate(&other), cQvPrinterService::UpdateHold::PagesOnTheLine);
        c.end();
        joinAll();
        send(job("endJob"));
        ASSERT_TRUE(waitIdleWorker());
        ASSERT_EQ(m_service->holdPrinterForUpdate(&other), cQvPrinterService::UpdateHold::Held);
        m_service->releasePrinter();
    }
}

// An update let in beside a paused job waits for its turn behind another request; the job is
// resumed meanwhile and its page goes to the printer: at its turn the update is passed over
// rather than begun beside the page.
TEST_F(UpdateBesidePages, AnUpdateWhoseTurnComesWhileAResumedPagePrintsIsPassedOver) {
    pauseAtAHeldPage();
    if (HasFatalFailure()) return;
    FakeJobSdk::releaseOne();
    ASSERT_TRUE(waitForCount("pausePrint", Kind::Any, 1));
    ASSERT_EQ(state(), cQvPrinterService::kPause);
    send(page(1));  // stored, to be printed once the job is resumed
    // A turn ahead of the update, judged and not yet at work.
    int ahead = 0;
    PrinterLine::Turn first = m_service->line.take(&ahead);
    ASSERT_EQ(m_service->line.judge(first, &ahead, PrinterLine::Kind::Exchange), PrinterLine::Waited::Go);
    sendAsync(update());
    ASSERT_TRUE(waitFor([&] { return m_service->updateHoldsPrinter(); })) << "not let in beside a paused page";
    send(job("resumePrint"));
    ASSERT_TRUE(FakeJobSdk::waitForCommits(2, 5000));  // the page at the printer
    first.leave();
    ASSERT_TRUE(waitFor([&] { return !m_service->updateHoldsPrinter(); }));
    FakeJobSdk::hold(false);
    ASSERT_TRUE(waitIdleWorker());
    for (auto& t : m_threads) t.join();
    m_threads.clear();
    EXPECT_EQ(s_updates, 0);
    EXPECT_TRUE(sent("updateFirmware").empty());
    EXPECT_TRUE(m_service->firmwareIdle);
}

TEST_F(PrintJob, ResumeAndEndJobOutsideAPause) {
    send(job("resumePrint"));
    EXPECT_EQ(info(sent("resumePrint").back()), "resume success");
    start(1);
    send(page(1));
    ASSERT_TRUE(waitIdleWorker());
    m_service->m_printState = 2;  // paused after the last page
    send(job("resumePrint"));
    const Json::Value r = sent("resumePrint").back();
    EXPECT_EQ(code(r), 22);
    EXPECT_EQ(info(r), "no task paused");
    EXPECT_EQ(state(), 1);
    m_service->m_printState = 2;
    send(job("endJob"));
    EXPECT_EQ(info(sent("endJob").back()), "endJob ok!");
    EXPECT_EQ(FakeJobSdk::calls().endJob, 0) << "every copy printed and paused: no library call";
}

TEST_F(PrintJob, PageReportsWithoutACopyUpdateTheTaskButSendNothing) {
    start(1);
    FakeJobSdk::script({Outcome{0, 9, "printing!"}});
    send(page(1));
    EXPECT_EQ(code(faultReply()), 9);
    EXPECT_EQ(state(), 0);
    EXPECT_TRUE(sent("commitJob", Kind::Notice).empty());
}

}  // namespace

namespace {

// The consumable check of a drawing-board job: printer text, RFID support, record reads.
struct ConsumableCase {
    const char* name;
    FakeJobSdk::Consumable consumable;
    int density;
    int result, errorCode;
    const char* info;  // nullptr: no "info" member
};

const std::string kRecordOk = R"({"parameter":{"qestrictionNumber":10,"usedNumber":3}})";
const std::string kUsedUp = R"({"parameter":{"qestrictionNumber":10,"usedNumber":10}})";
const std::string kK52 = R"({"name":"K52_1","port":7})";
const std::string kK6T = R"({"name":"K6T_1","port":7})";

const ConsumableCase kConsumableCases[] = {
    {"no RFID reader: no check", {kK6T, false, {}}, 8, 0, 0, "startJob ok!"},
    {"record fine", {kK6T, true, {kRecordOk}}, 8, 0, 0, "startJob ok!"},
    {"record after an unreadable one", {kK6T, true, {std::nullopt, "not json", kRecordOk}}, 8, 0, 0, "startJob ok!"},
    {"used up", {kK6T, true, {kUsedUp}}, 8, -1, 15, "marterial isn't support or used out"},
    {"negative density refused", {kK6T, true, {kRecordOk}}, -5, -1, 15, "marterial isn't support or used out"},
    {"no record, K52 family", {kK52, true, {}}, 8, -1, 13, nullptr},
    {"no record, other printers", {kK6T, true, {std::nullopt, std::nullopt, std::nullopt, kRecordOk}}, 8, -1, 2, nullptr},
    {"no printer text", {std::nullopt, true, {kRecordOk}}, 8, -1, 23, "select printer connect first!"},
    {"empty printer text", {std::string(), true, {kRecordOk}}, 8, -1, 23, nullptr},
};

TEST_F(PrintJob, DrawingBoardJobsCheckTheConsumableFirst) {
    m_service->imageSdkMode = true;
    for (const ConsumableCase& c : kConsumableCases) {
        SCOPED_TRACE(c.name);
        FakeJobSdk::consumable(c.consumable);
        const size_t before = sent("startJob").size();
        send(job("startJob", "{\"count\":1,\"printDensity\":" + std::to_string(c.density) + "}"));
        const auto replies = sent("startJob");
        ASSERT_EQ(replies.size(), before + 1);
        const Json::Value& ack = replies.back()["resultAck"];
        EXPECT_EQ(ack["result"].asInt(), c.result);
        EXPECT_EQ(ack["errorCode"].asInt(), c.errorCode);
        if (c.info) EXPECT_EQ(ack["info"].asString(), c.info);
        else EXPECT_FALSE(ack.isMember("info"));
        EXPECT_EQ(state(), c.result == 0 ? 1 : 0);
    }
}

}  // namespace

namespace {

TEST_F(PrintJob, FirmwareProgressIsPassedOnExceptForPrintersThatReportNone) {
    const struct {
        const char* printer;
        size_t notices;
    } cases[] = {{"K6T_1", 2}, {"G9_1", 0}, {"K33 Label Printer", 0}};
    // Progress goes to the client that started the update (here the one client).
    m_service->setUpdateConnection(this);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        m_service->setSelectedPrinter(c.printer, 0);
        FakeJobSdk::firmwareProgress({40, 80});
        const size_t before = sent("updateFirmware").size();
        m_service->poller.pollerThread();
        const auto notices = sent("updateFirmware");
        ASSERT_EQ(notices.size() - before, c.notices);
        for (size_t i = 0; i < c.notices; ++i)
            EXPECT_EQ(notices[before + i]["resultAck"]["onUpdateFirmwareCompleted"].asInt(), 40 * int(i + 1));
    }
}

}  // namespace
