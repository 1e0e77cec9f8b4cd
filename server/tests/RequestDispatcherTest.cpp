#include "server/RequestDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "StubSdk.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "server/ApiReply.h"
#include "server/DispatchTable.h"
#include "server/cQvPrinterService.h"

namespace {

std::mutex g_sentLock;
std::vector<std::string> g_sent;

void captureSink(void*, const char* text, int length) {
    std::lock_guard<std::mutex> lk(g_sentLock);
    g_sent.emplace_back(text, static_cast<size_t>(length));
}

const char kRefused[] = "{\"apiName\":\"%s\",\"resultAck\":{\"errorCode\":23,"
                        "\"info\":\"select printer connect first!\",\"result\":false}}\n";

std::string refusal(const std::string& apiName) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), kRefused, apiName.c_str());
    return buf;
}

std::string request(const std::string& apiName) { return "{\"apiName\":\"" + apiName + "\",\"parameter\":{}}"; }

// Echoes the row that ran, so that the tests see which row took the request.
ApiHandler echo(const std::string& row) {
    return [row](cQvPrinterService&, ApiRequest& r) { return ApiReply::makeResult(r.apiName, 0, row, 0); };
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        StubSdk::logInfoCalls = 0;
        m_service.sdk() = StubSdk::make();
        m_service.setReplyPath(&captureSink, nullptr);
        m_old = platform::Console::setSink([this](const std::string& l) {
            std::lock_guard<std::mutex> lk(m_consoleLock);
            m_console += l;
        });
    }
    void TearDown() override {
        platform::Console::setSink(m_old);
        platform::Clock::setTimeScale(1.0);
    }
    // Sends one request through the whole dispatch and returns what was sent (empty: nothing).
    std::string send(RequestDispatcher& d, const std::string& text) {
        g_sent.clear();
        d.callPrintApi(text, nullptr);
        EXPECT_LE(g_sent.size(), 1u);
        return g_sent.empty() ? "" : g_sent[0];
    }

    cQvPrinterService m_service;
    std::mutex m_consoleLock;
    std::string m_console;
    platform::Console::Sink m_old;
};

}  // namespace

TEST_F(DispatcherTest, BeforeSelectionOnlyTheTwoWholeNamesPass) {
    RequestDispatcher d(m_service, {{"getAllPrinters", RowKind::Plain, echo("list")},
                                    {"selectPrinter", RowKind::Plain, echo("select")},
                                    {"getPrintSpeed", RowKind::Gated, echo("speed")}});
    struct Case {
        std::string apiName;
        std::string reply;
    } cases[] = {
        {"getPrintSpeed", refusal("getPrintSpeed")},
        {"getAllPrinters", ApiReply::makeResult("getAllPrinters", 0, "list", 0)},
        {"selectPrinter", ApiReply::makeResult("selectPrinter", 0, "select", 0)},
        {"getAllPrintersX", refusal("getAllPrintersX")},
        {"noSuchRequest", refusal("noSuchRequest")},
    };
    for (const Case& c : cases) EXPECT_EQ(send(d, request(c.apiName)), c.reply) << c.apiName;
    EXPECT_EQ(send(d, "{\"parameter\":{}}"), refusal(""));  // no apiName at all
    EXPECT_EQ(send(d, "{\"apiName\":12}"), refusal("12"));   // a number reads as its decimal text
    EXPECT_TRUE(m_service.requestIdle());
}

TEST_F(DispatcherTest, TheProductionTableAnswersMissingHandlersClearly) {
    // A row whose handler is not built yet answers so (the production table has none left).
    std::vector<DispatchRow> rows = DispatchTable::rows();
    for (DispatchRow& row : rows)
        if (row.name == std::string("picturePrint")) row.handler = nullptr;
    RequestDispatcher withoutPicturePrint(m_service, rows);
    RequestDispatcher d(m_service, DispatchTable::rows());
    m_service.printerSelected = true;
    EXPECT_EQ(send(withoutPicturePrint, request("picturePrint")),
              "{\"apiName\":\"picturePrint\",\"resultAck\":{\"errorCode\":-3,"
              "\"info\":\"picturePrint is not available in this server yet!\",\"result\":-1}}\n");
    // Names without a handler by design get no reply but still end with the log call.
    EXPECT_EQ(send(d, request("getPrintLastError")), "");
    EXPECT_EQ(StubSdk::logInfoCalls, 2);
    EXPECT_EQ(send(d, request("definitelyUnknown")), "");
    EXPECT_NE(m_console.find("definitelyUnknownheartbeat 1\n"), std::string::npos);
}

TEST_F(DispatcherTest, RowsMatchBySubstringInTableOrder) {
    m_service.printerSelected = true;
    RequestDispatcher d(m_service, {{"getAllPrinters", RowKind::Plain, echo("1")},
                                    {"updateFirmware", RowKind::Plain, echo("40")},
                                    {"cancleUpdateFirmware", RowKind::Plain, echo("41")},
                                    {"startJob", RowKind::Plain, echo("34")}});
    struct Case {
        const char* apiName;
        const char* row;
    } cases[] = {
        {"xxgetAllPrintersyy", "1"},
        {"cancleUpdateFirmware", "41"},  // case-sensitive: it does not hold "updateFirmware"
        {"updateFirmware", "40"},
        {"startJobEx", "34"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(d, request(c.apiName)), ApiReply::makeResult(c.apiName, 0, c.row, 0)) << c.apiName;
    }
}

TEST_F(DispatcherTest, BadInputNeverEscapes) {
    m_service.printerSelected = true;
    RequestDispatcher d(m_service, {{"throwing", RowKind::Gated,
                                     [](cQvPrinterService&, ApiRequest&) -> std::string {
                                         throw std::runtime_error("boom");
                                     }},
                                    {"wrongType", RowKind::Plain, [](cQvPrinterService&, ApiRequest& r) {
                                         Json::Value root;
                                         ApiReply::parse(r.text, root);
                                         return ApiReply::makeResult(r.apiName,
                                                                     root["parameter"]["n"].asInt(), "", 0);
                                     }}});
    // Not JSON: no reply, one console line.
    EXPECT_EQ(send(d, "{\"apiName\":"), "");
    EXPECT_EQ(send(d, "not json"), "");
    EXPECT_NE(m_console.find("====line:"), std::string::npos);
    EXPECT_NE(m_console.find(" parse json error\xEF\xBC\x81\n"), std::string::npos);
    // An apiName that cannot be read as text.
    const std::string notText =
        "{\"apiName\":\"\",\"resultAck\":{\"errorCode\":-1,\"info\":\"apiName must be a text!\",\"result\":false}}\n";
    EXPECT_EQ(send(d, "{\"apiName\":{\"a\":1}}"), notText);
    EXPECT_EQ(send(d, "{\"apiName\":[1]}"), notText);
    // A handler that throws gets an error reply and gives the printer back.
    EXPECT_EQ(send(d, request("throwing")),
              "{\"apiName\":\"throwing\",\"resultAck\":{\"errorCode\":-1,\"info\":\"request failed: boom\","
              "\"result\":-1}}\n");
    EXPECT_TRUE(m_service.printerFree);
    // A parameter of the wrong type makes the JSON library throw inside the handler.
    EXPECT_NE(send(d, "{\"apiName\":\"wrongType\",\"parameter\":{\"n\":\"x\"}}").find("request failed"),
              std::string::npos);
    // An array root is JSON but names nothing.
    EXPECT_EQ(send(d, "[1,2]"), "");
}

TEST_F(DispatcherTest, GatedRowsRunOneAtATime) {
    m_service.printerSelected = true;
    std::atomic<bool> inside{false}, release{false};
    RequestDispatcher d(m_service, {{"getPrintSpeed", RowKind::Gated, [&](cQvPrinterService&, ApiRequest& r) {
                                         inside = true;
                                         while (!release) std::this_thread::yield();
                                         return ApiReply::makeResult(r.apiName, 0, "", 0);
                                     }}});
    std::thread first([&] { d.callPrintApi(request("getPrintSpeed"), nullptr); });
    while (!inside) std::this_thread::yield();
    EXPECT_FALSE(m_service.printerFree);
    std::string second = request("getPrintSpeed");
    EXPECT_EQ(d.dispatch(second), "");  // passed over: the printer is taken
    release = true;
    first.join();
    EXPECT_TRUE(m_service.printerFree);
    EXPECT_EQ(g_sent.size(), 1u);
}

// The heartbeat waits while any handler works: the first of two to end leaves the other counted.
TEST_F(DispatcherTest, EveryHandlerAtWorkIsCounted) {
    m_service.printerSelected = true;
    std::atomic<int> inside{0};
    std::atomic<bool> releaseFirst{false}, releaseSecond{false};
    RequestDispatcher d(m_service, {{"first", RowKind::Plain, [&](cQvPrinterService&, ApiRequest& r) {
                                         ++inside;
                                         while (!releaseFirst) std::this_thread::yield();
                                         return ApiReply::makeResult(r.apiName, 0, "", 0);
                                     }},
                                    {"second", RowKind::Plain, [&](cQvPrinterService&, ApiRequest& r) {
                                         ++inside;
                                         while (!releaseSecond) std::this_thread::yield();
                                         return ApiReply::makeResult(r.apiName, 0, "", 0);
                                     }}});
    EXPECT_TRUE(m_service.requestIdle());
    std::thread a([&] { d.callPrintApi(request("first"), nullptr); });
    std::thread b([&] { d.callPrintApi(request("second"), nullptr); });
    while (inside < 2) std::this_thread::yield();
    EXPECT_FALSE(m_service.requestIdle());
    releaseFirst = true;
    a.join();
    EXPECT_FALSE(m_service.requestIdle()) << "the second handler still works";
    releaseSecond = true;
    b.join();
    EXPECT_TRUE(m_service.requestIdle());
}

// A request that waits for a printer switch to end (the heartbeat's reconnection, which frees the
// printer again when it is done) already counts as at work: the heartbeat's status read must not
// slip in between the switch and the handler, onto a printer the handler is about to use.
TEST_F(DispatcherTest, ARequestWaitingForASwitchIsAlreadyAtWork) {
    m_service.printerSelected = true;
    std::atomic<bool> ran{false};
    const auto handler = [&](cQvPrinterService&, ApiRequest& r) {
        ran = true;
        return ApiReply::makeResult(r.apiName, 0, "", 0);
    };
    RequestDispatcher d(m_service, {{"updateFirmware", RowKind::UpdateFirmware, handler},
                                    {"getPrintSpeed", RowKind::Gated, handler}});
    platform::Clock::setTimeScale(0.001);  // the update's settle after its handler
    for (const char* api : {"updateFirmware", "getPrintSpeed"}) {
        ran = false;
        std::unique_lock<SwitchLock> switching(m_service.selectionLock);
        std::thread t([&] { d.callPrintApi(request(api), nullptr); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (m_service.requestIdle() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        EXPECT_FALSE(m_service.requestIdle()) << api << ": not counted while it waits for the switch";
        EXPECT_FALSE(ran) << api;
        m_service.resetJob();  // what the switch does last: the printer is free again
        switching.unlock();
        t.join();
        EXPECT_TRUE(ran) << api;
        EXPECT_TRUE(m_service.requestIdle()) << api;
    }
}

// The automatic connection's selection of a printer, held until the test lets it go.
struct HeldSelection {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool selecting = false;
    static inline bool released = false;

    static bool select(char* name, int* port) {
        std::unique_lock<std::mutex> lk(lock);
        selecting = true;
        changed.notify_all();
        changed.wait(lk, [] { return released; });
        std::strcpy(name, "K6T-stub");
        *port = 3;
        return true;
    }
    static void release() {
        std::lock_guard<std::mutex> lk(lock);
        released = true;
        changed.notify_all();
    }
};

// A gated request that claims the printer while the automatic connection switches it waits for
// the switch, which ends with a job reset; the printer stays that request's until its handler
// has run: another gated request meanwhile is passed over, as beside any gated request.
TEST_F(DispatcherTest, APrinterClaimedDuringASwitchStaysClaimedUntilItsRequestEnds) {
    HeldSelection::selecting = HeldSelection::released = false;
    m_service.printerSelected = true;
    m_service.sdk().selectPrinter = &HeldSelection::select;
    std::atomic<int> ran{0}, inside{0}, most{0};
    std::atomic<bool> releaseFirst{false};
    RequestDispatcher d(m_service, {{"getPrintSpeed", RowKind::Gated, [&](cQvPrinterService&, ApiRequest& r) {
                                         const bool first = ++ran == 1;
                                         const int now = ++inside;
                                         for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                                         }
                                         while (first && !releaseFirst) std::this_thread::yield();
                                         --inside;
                                         return ApiReply::makeResult(r.apiName, 0, "", 0);
                                     }}});
    std::thread switching([&] { m_service.autoConnectPrinter(); });
    {
        std::unique_lock<std::mutex> lk(HeldSelection::lock);
        HeldSelection::changed.wait(lk, [] { return HeldSelection::selecting; });
    }
    std::thread first([&] { d.callPrintApi(request("getPrintSpeed"), nullptr); });
    while (!m_service.selectionLock.sharedWaiting()) std::this_thread::yield();
    EXPECT_FALSE(m_service.printerFree) << "the waiting request has claimed the printer";
    HeldSelection::release();
    switching.join();
    while (ran == 0) std::this_thread::yield();
    std::string second = request("getPrintSpeed");
    EXPECT_EQ(d.dispatch(second), "") << "passed over: the printer is the first request's";
    EXPECT_EQ(most, 1) << "two gated handlers ran at once";
    releaseFirst = true;
    first.join();
    EXPECT_TRUE(m_service.printerFree);
}

// A stop that waits for a switch before its handler keeps its turn in the printer's line: a gated
// request that comes meanwhile waits behind it, and the two never run at once, whatever order the
// switch lets them go in.
TEST_F(DispatcherTest, AGatedRequestNeverRunsBesideAStopThatWaitedForTheHold) {
    m_service.printerSelected = true;
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0, most = 0, ran = 0;
    const auto handler = [&](cQvPrinterService&, ApiRequest& r) {
        std::unique_lock<std::mutex> lk(lock);
        most = std::max(most, ++inside);
        ++ran;
        changed.notify_all();
        // Long enough for the other handler, were it let in, to come in too.
        changed.wait_for(lk, std::chrono::seconds(2), [&] { return inside > 1; });
        --inside;
        return ApiReply::makeResult(r.apiName, 0, "", 0);
    };
    RequestDispatcher d(m_service, {{"stopPrint", RowKind::StopPrint, handler, {},
                                     {JobAccess::AnyClient, Failure::Text}},
                                    {"getPrintSpeed", RowKind::Gated, handler}});
    int stopper = 0, reader = 0;
    std::unique_lock<SwitchLock> switching(m_service.selectionLock);
    std::thread stopping([&] { d.callPrintApi(request("stopPrint"), &stopper); });
    while (m_service.requestsRunning < 1) std::this_thread::yield();
    std::thread reading([&] { d.callPrintApi(request("getPrintSpeed"), &reader); });
    // The read is dispatched and has passed the gate, or has been passed over.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (m_service.requestsRunning < 2 && m_service.printerFree && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    switching.unlock();
    stopping.join();
    reading.join();
    EXPECT_EQ(most, 1) << "a gated handler ran beside the stop";
    EXPECT_TRUE(m_service.printerFree);
}

// While a job runs, the requests on it from another client are refused with the busy code in the
// shape of the request's own replies, and their handlers do not run; the job's client is served,
// and once the job is over so is everyone.
TEST_F(DispatcherTest, RequestsOnAnotherClientsJobAreRefused) {
    m_service.printerSelected = true;
    int ran = 0;
    const auto counted = [&ran](cQvPrinterService&, ApiRequest& r) {
        ++ran;
        return ApiReply::makeResult(r.apiName, 0, "ran", 0);
    };
    RequestDispatcher d(m_service, {{"endJob", RowKind::Plain, counted, {}, {JobAccess::OwnerOnly, Failure::Integer}},
                                    {"closePrinter", RowKind::Plain, counted, {}, {JobAccess::OwnerOnly, Failure::Text}},
                                    {"selectPrinter", RowKind::Plain, counted, {}, {JobAccess::OwnerOnly, Failure::Boolean}},
                                    {"getPrinterSn", RowKind::Gated, counted}});
    int owner = 0, other = 0;
    const auto busy = [](const char* api, const char* result) {
        return std::string("{\"apiName\":\"") + api + "\",\"resultAck\":{\"errorCode\":9,"
               "\"info\":\"another client's job is running!\",\"result\":" + result + "}}\n";
    };
    const auto ask = [&](void* connection, const char* api) {
        std::string text = request(api);
        return d.dispatch(text, connection);
    };
    // While the owner's start runs (the job not printing yet), another start or close is refused.
    ASSERT_TRUE(m_service.jobs.takeForStart(&owner).taken);
    EXPECT_FALSE(m_service.jobs.takeForStart(&other).taken);
    EXPECT_EQ(ask(&other, "closePrinter"), busy("closePrinter", "\"false\""));
    m_service.jobs.endStart(&owner);
    EXPECT_EQ(ran, 0);
    for (int state : {cQvPrinterService::kPrinting, cQvPrinterService::kPause}) {
        m_service.m_printState = state;
        EXPECT_EQ(ask(&other, "endJob"), busy("endJob", "-1")) << state;
        EXPECT_EQ(ask(&other, "closePrinter"), busy("closePrinter", "\"false\"")) << state;
        EXPECT_EQ(ask(&other, "selectPrinter"), busy("selectPrinter", "false")) << state;
        EXPECT_FALSE(m_service.jobs.takeForStart(&other).taken) << state;
        EXPECT_EQ(ran, 0) << state;
        EXPECT_EQ(ask(&other, "getPrinterSn"), ApiReply::makeResult("getPrinterSn", 0, "ran", 0)) << state;
        EXPECT_EQ(ask(&owner, "endJob"), ApiReply::makeResult("endJob", 0, "ran", 0)) << state;
        EXPECT_TRUE(m_service.jobs.owns(&owner)) << state;
        ran = 0;
    }
    m_service.m_printState = cQvPrinterService::kIdle;
    EXPECT_EQ(ask(&other, "closePrinter"), ApiReply::makeResult("closePrinter", 0, "ran", 0));
    EXPECT_TRUE(m_service.jobs.takeForStart(&other).taken);
    EXPECT_TRUE(m_service.jobs.owns(&other));
}

// The job's holder, whose pages and requests another client's control waits for, is the client
// of a job that runs or is being started: once the job has ended nobody's pages hold others back.
TEST_F(DispatcherTest, TheJobsHolderIsNobodyOnceItsJobHasEnded) {
    int owner = 0;
    EXPECT_EQ(m_service.jobs.holder(), nullptr);
    ASSERT_TRUE(m_service.jobs.takeForStart(&owner).taken);
    EXPECT_EQ(m_service.jobs.holder(), &owner) << "being started";
    m_service.jobs.endStart(&owner);
    for (int state : {cQvPrinterService::kPrinting, cQvPrinterService::kPause}) {
        m_service.m_printState = state;
        EXPECT_EQ(m_service.jobs.holder(), &owner) << state;
    }
    for (int state : {cQvPrinterService::kIdle, cQvPrinterService::kStopping}) {
        m_service.m_printState = state;
        EXPECT_EQ(m_service.jobs.holder(), nullptr) << state;
        EXPECT_TRUE(m_service.jobs.owns(&owner)) << "its texts still go to its client";
    }
}

// A page or control waits for the requests of the job's holder not judged yet, never for those of
// a former owner whose job has ended: during that client's update (its polls held by its pacing),
// another client's end of nobody's job is answered at once.
TEST_F(DispatcherTest, AnotherClientsControlDoesNotWaitForAFormerOwnersRequests) {
    m_service.printerSelected = true;
    RequestDispatcher d(m_service, {{"endJob", RowKind::EndJob, echo("end"), {}, {JobAccess::OwnerOnly, Failure::Integer}}});
    int former = 0, other = 0;
    m_service.jobs.setOwner(&former);  // its job has ended: its texts still go to it
    PrinterLine::Turn update = m_service.line.take(&former, PrinterLine::Kind::Exchange);
    ASSERT_EQ(m_service.line.wait(update, PrinterLine::Mode::Needs), PrinterLine::Waited::Go);
    std::optional<PrinterLine::Work> work;
    work.emplace(m_service.line.beginWork(update, &former));
    PrinterLine::Turn poll = m_service.line.take(&former);  // held back by its client's pacing
    std::mutex lock;
    std::condition_variable changed;
    std::optional<std::string> reply;
    std::thread ending([&] {
        std::string text = request("endJob");
        std::string got = d.dispatch(text, &other);
        std::lock_guard<std::mutex> lk(lock);
        reply = got;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lk(lock);
        EXPECT_TRUE(changed.wait_for(lk, std::chrono::seconds(10), [&] { return reply.has_value(); }))
            << "the end waited for the former owner's request";
    }
    poll.leave();  // lets an end that waited go, so that the thread ends
    work.reset();
    ending.join();
    EXPECT_EQ(reply, ApiReply::makeResult("endJob", 0, "end", 0));
}

// Requests on the job take their turns in the order they came: a start that comes while another
// client's selection runs waits for it, and a selection of that other client that comes after
// the start is judged after it, on the job the start has made (refused: it is running).
TEST_F(DispatcherTest, AJobStartTakesItsTurnAfterAnotherClientsRequestUnderWay) {
    m_service.printerSelected = true;
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, release = false;
    int selections = 0;
    std::vector<std::string> events;
    const auto note = [&](const std::string& event) {
        std::lock_guard<std::mutex> lk(lock);
        events.push_back(event);
        changed.notify_all();
    };
    RequestDispatcher d(m_service, {{"selectPrinter", RowKind::Plain,
                                     [&](cQvPrinterService&, ApiRequest& r) {
                                         std::unique_lock<std::mutex> lk(lock);
                                         if (selections++ > 0) return ApiReply::makeResult(r.apiName, 0, "", 0);
                                         inside = true;
                                         changed.notify_all();
                                         changed.wait(lk, [&] { return release; });
                                         events.push_back("selected");
                                         return ApiReply::makeResult(r.apiName, 0, "", 0);
                                     },
                                     {}, {JobAccess::TakesOver, Failure::Boolean}},
                                    {"startJob", RowKind::StartJob,
                                     [&](cQvPrinterService& s, ApiRequest& r) {
                                         s.m_printState = cQvPrinterService::kPrinting;
                                         note("started");
                                         return ApiReply::makeResult(r.apiName, 0, "startJob ok!", 0);
                                     },
                                     {}, {JobAccess::Start, Failure::Integer}}});
    int owner = 0, other = 0;
    std::thread selecting([&] {
        std::string text = request("selectPrinter");
        d.dispatch(text, &other);
    });
    {
        std::unique_lock<std::mutex> lk(lock);
        changed.wait(lk, [&] { return inside; });
    }
    std::thread starting([&] {
        std::string text = request("startJob");
        d.dispatch(text, &owner);
        note("start answered");
    });
    while (m_service.line.waiting() < 2) std::this_thread::yield();
    std::string again;
    std::thread selectingAgain([&] {
        std::string text = request("selectPrinter");
        again = d.dispatch(text, &other);
    });
    while (m_service.line.waiting() < 3) std::this_thread::yield();
    {
        std::lock_guard<std::mutex> lk(lock);
        EXPECT_EQ(events, std::vector<std::string>{}) << "the start ran beside the selection";
        release = true;
        changed.notify_all();
    }
    selecting.join();
    starting.join();
    selectingAgain.join();
    EXPECT_EQ(again,
              "{\"apiName\":\"selectPrinter\",\"resultAck\":{\"errorCode\":9,"
              "\"info\":\"another client's job is running!\",\"result\":false}}\n");
    EXPECT_EQ(events, (std::vector<std::string>{"selected", "started", "start answered"}));
    EXPECT_TRUE(m_service.jobs.owns(&owner));
    m_service.m_printState = cQvPrinterService::kIdle;
}

// A heartbeat status read that lasts until the test ends it, and what happened around it in
// order.
struct HeldStatusRead {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool reading = false;
    static inline bool ended = false;
    static inline std::vector<std::string> events;

    static void reset() {
        std::lock_guard<std::mutex> lk(lock);
        reading = ended = false;
        events.clear();
    }
    static char* read() {
        std::unique_lock<std::mutex> lk(lock);
        reading = true;
        changed.notify_all();
        changed.wait(lk, [] { return ended; });
        events.push_back("status read");
        return StubSdk::dupText("{\"capStatus\":0}");
    }
    static void note(const std::string& event) {
        std::lock_guard<std::mutex> lk(lock);
        events.push_back(event);
        changed.notify_all();
    }
};

// The heartbeat reads the printer's status beside the requests. A request that claims the
// printer (a gated one, an update, a job start), asked for during that read, runs once the read
// has ended: the printer gets no status question in the middle of its exchanges.
TEST_F(DispatcherTest, ARequestThatClaimsThePrinterWaitsForAStatusReadInProgress) {
    platform::Clock::setTimeScale(0.001);  // the rows' settle times
    m_service.printerSelected = true;
    m_service.sdk().getPrinterHighLevelInfo = &HeldStatusRead::read;
    const auto ran = [](cQvPrinterService&, ApiRequest& r) {
        HeldStatusRead::note(r.apiName);
        return ApiReply::makeResult(r.apiName, 0, "", 0);
    };
    RequestDispatcher d(m_service, {{"getPrintSpeed", RowKind::Gated, ran},
                                    {"startJob", RowKind::StartJob, ran},
                                    {"updateFirmware", RowKind::UpdateFirmware, ran},
                                    {"updateFrontpanel", RowKind::UpdateFrontpanel, ran}});
    for (const char* api : {"getPrintSpeed", "startJob", "updateFirmware", "updateFrontpanel"}) {
        HeldStatusRead::reset();
        m_service.printerFree = true;
        std::thread beating([&] { m_service.heartBeat(&captureSink, nullptr); });
        {
            std::unique_lock<std::mutex> lk(HeldStatusRead::lock);
            HeldStatusRead::changed.wait(lk, [] { return HeldStatusRead::reading; });
        }
        std::thread asking([&] { d.callPrintApi(request(api), nullptr); });
        {
            // The request has its time to come first; the read ends either way.
            std::unique_lock<std::mutex> lk(HeldStatusRead::lock);
            HeldStatusRead::changed.wait_for(lk, std::chrono::milliseconds(200),
                                             [] { return !HeldStatusRead::events.empty(); });
            HeldStatusRead::ended = true;
            HeldStatusRead::changed.notify_all();
        }
        beating.join();
        asking.join();
        EXPECT_EQ(HeldStatusRead::events, (std::vector<std::string>{"status read", api})) << api;
        m_service.resetJob();
    }
}

TEST_F(DispatcherTest, JobRowsKeepThePrinterFlagsRight) {
    m_service.printerSelected = true;
    std::string startReply;
    RequestDispatcher d(m_service,
                        {{"startJob", RowKind::StartJob, [&](cQvPrinterService& s, ApiRequest&) {
                              s.resetJob();
                              s.printerFree = false;  // what a job in progress looks like
                              return startReply;
                          }},
                         {"commitJob", RowKind::CommitJob, echo("commit")},
                         {"endJob", RowKind::EndJob, echo("end")},
                         {"pausePrint", RowKind::PausePrint, echo("pause")}});
    startReply = ApiReply::makeResult("startJob", -1, "failed", 6);
    EXPECT_EQ(send(d, request("startJob")), startReply);
    EXPECT_TRUE(m_service.printerFree);  // a failed start frees the printer
    startReply = ApiReply::makeResult("startJob", 0, "ok", 0);
    EXPECT_EQ(send(d, request("startJob")), startReply);
    EXPECT_FALSE(m_service.printerFree);
    EXPECT_EQ(send(d, request("startJob")), "");  // taken: no reply
    EXPECT_NE(m_console.find("call startJob return\n"), std::string::npos);

    m_service.busyTicks = 4;
    m_service.firmwareIdle = false;
    EXPECT_EQ(send(d, request("commitJob")), "");  // not during an update
    EXPECT_EQ(m_service.busyTicks, 4);
    m_service.firmwareIdle = true;
    EXPECT_NE(send(d, request("commitJob")), "");
    EXPECT_EQ(m_service.busyTicks, 0);

    EXPECT_NE(send(d, request("endJob")), "");
    EXPECT_TRUE(m_service.printerFree);

    platform::Clock::setTimeScale(0.001);
    m_service.workerWaitingForTask = true;
    EXPECT_EQ(send(d, request("pausePrint")),
              "{\"apiName\":\"pausePrint\",\"resultAck\":{\"errorCode\":9,\"info\":\"print is busy,pause fail!\","
              "\"result\":-1}}\n");
    m_service.workerWaitingForTask = false;
    EXPECT_EQ(send(d, request("pausePrint")), ApiReply::makeResult("pausePrint", 0, "pause", 0));
}

// A pause looks three times, a second apart, for the print worker at a page of the job it was
// judged against as its turn came: a page of a job begun after it is not its to pause. Here the
// pause finds no page at its first look; its job ends and the next one's page is at the printer
// before its second.
TEST_F(DispatcherTest, APauseLooksOnlyForAPageOfTheJobItWasJudgedAgainst) {
    m_service.printerSelected = true;
    m_service.printWorker.stop();  // the test says where the worker is
    platform::Clock::setTimeScale(0.1);  // its looks 100 ms apart
    std::atomic<int> ran{0}, stale{0};
    RequestDispatcher d(m_service, {{"pausePrint", RowKind::PausePrint,
                                     [&](cQvPrinterService& s, ApiRequest& r) {
                                         ++ran;
                                         if (r.job != s.jobId()) ++stale;
                                         return ApiReply::makeResult(r.apiName, 0, "pause success", 0);
                                     },
                                     {}, {JobAccess::AnyClient, Failure::Integer}}});
    m_service.workerWaitingForTask = true;
    // Asked as its turn comes, just before it reads its job.
    std::atomic<bool> going{false};
    m_service.jobs.setGoneCheck([&](void*) {
        going = true;
        return false;
    });
    int client = 0;
    std::string reply;
    std::thread pausing([&] {
        std::string text = request("pausePrint");
        reply = d.dispatch(text, &client);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!going && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // Well inside the wait after its first look (a slow machine leaves it more looks to fail).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_service.resetJob();                    // its job ended, the next one begun
    m_service.workerWaitingForTask = false;  // and the next one's page at the printer
    pausing.join();
    m_service.jobs.setGoneCheck(nullptr);
    EXPECT_EQ(stale, 0) << "the pause acted on a page of a job begun after it was judged";
    if (ran == 0) {
        EXPECT_EQ(reply, "{\"apiName\":\"pausePrint\",\"resultAck\":{\"errorCode\":9,\"info\":\"print is busy,pause "
                         "fail!\",\"result\":-1}}\n");
    }
}

TEST_F(DispatcherTest, AutoConnectSelectsTheFirstPrinter) {
    StubSdk::selectSucceeds = false;
    EXPECT_FALSE(m_service.autoConnectPrinter());
    EXPECT_FALSE(m_service.printerSelected);
    StubSdk::selectSucceeds = true;
    EXPECT_TRUE(m_service.autoConnectPrinter());
    EXPECT_TRUE(m_service.printerSelected);
    EXPECT_EQ(m_service.selectedPrinterName(), "K6T-stub");
    EXPECT_EQ(m_service.selectedPrinterPort(), 3);
}

// Reading files and flashing firmware are for trusted clients: others are answered -4 before
// anything is touched (the handler never runs), in the shape of the request's own replies.
TEST_F(DispatcherTest, TrustedOnlyRowsRefuseUntrustedClientsWithoutRunningTheHandler) {
    m_service.printerSelected = true;
    int ran = 0;
    const auto counted = [&ran](cQvPrinterService&, ApiRequest& r) {
        ++ran;
        return ApiReply::makeResult(r.apiName, 0, "ran", 0);
    };
    RequestDispatcher d(m_service, {{"readFileWithBase64", RowKind::Gated, counted, {true}},
                                    {"updateFirmware", RowKind::Gated, counted, {true, "updateFirmware", true}},
                                    {"getPrinterSn", RowKind::Gated, counted}});
    int page = 0, program = 0, unknown = 0;
    m_service.clientOrigins.add(&page, std::string("https://evil.example"));
    m_service.clientOrigins.add(&program, std::nullopt);
    const struct {
        void* connection;
        std::string apiName;
        std::string reply;
    } cases[] = {
        {&page, "xreadFileWithBase64",
         "{\"apiName\":\"xreadFileWithBase64\",\"resultAck\":{\"errorCode\":-4,"
         "\"info\":\"origin not trusted for this request!\",\"result\":false}}\n"},
        {&page, "updateFirmware",
         "{\"apiName\":\"updateFirmware\",\"resultAck\":{\"errorCode\":-4,"
         "\"info\":\"origin not trusted for this request!\",\"result\":-1}}\n"},
        {&unknown, "readFileWithBase64",
         "{\"apiName\":\"readFileWithBase64\",\"resultAck\":{\"errorCode\":-4,"
         "\"info\":\"origin not trusted for this request!\",\"result\":false}}\n"},
        {&page, "getPrinterSn", ApiReply::makeResult("getPrinterSn", 0, "ran", 0)},
        {&program, "readFileWithBase64", ApiReply::makeResult("readFileWithBase64", 0, "ran", 0)},
        {nullptr, "updateFirmware", ApiReply::makeResult("updateFirmware", 0, "ran", 0)},
    };
    int expectedRuns = 0;
    for (const auto& c : cases) {
        std::string text = request(c.apiName);
        EXPECT_EQ(d.dispatch(text, c.connection), c.reply) << c.apiName;
        expectedRuns += c.reply.find("\"ran\"") != std::string::npos;
        EXPECT_EQ(ran, expectedRuns) << c.apiName;
    }
    m_service.clientOrigins.remove(&page);
    m_service.clientOrigins.remove(&program);
}

// A client that goes as its update's turn comes leaves the update undone and nothing of it
// behind: the printer free, and pages of every client taken again.
TEST_F(DispatcherTest, AnUpdateWhoseClientGoesAsItsTurnComesLeavesPagesTaken) {
    m_service.printerSelected = true;
    int updater = 0, owner = 0, ran = 0;
    RequestDispatcher d(m_service, {{"updateFirmware", RowKind::UpdateFirmware,
                                     [&](cQvPrinterService&, ApiRequest& r) {
                                         ++ran;
                                         return ApiReply::makeResult(r.apiName, 0, "updated", 0);
                                     }},
                                    {"commitJob", RowKind::CommitJob, echo("commit")}});
    // Gone from the moment its turn has begun.
    m_service.jobs.setGoneCheck([&](void* c) { return c == &updater && !m_service.firmwareIdle; });
    std::string text = request("updateFirmware");
    EXPECT_EQ(d.dispatch(text, &updater), "");
    m_service.jobs.setGoneCheck(nullptr);
    EXPECT_EQ(ran, 0) << "the update ran for a client that had gone";
    EXPECT_TRUE(m_service.firmwareIdle);
    EXPECT_TRUE(m_service.printerFree);
    m_service.jobs.setOwner(&owner);
    m_service.m_printState = cQvPrinterService::kPrinting;
    text = request("commitJob");
    EXPECT_EQ(d.dispatch(text, &owner), ApiReply::makeResult("commitJob", 0, "commit", 0));
    m_service.m_printState = cQvPrinterService::kIdle;
}

// A start that waits in line with the printer promised to it keeps the promise when the printer
// is freed before its turn: a third client's start that comes meanwhile is promised it after
// the first, and a read is passed over; each start then claims it at its turn, in that order.
TEST_F(DispatcherTest, APromisedStartKeepsItsPromiseWhenThePrinterIsFreedBeforeItsTurn) {
    using Claim = cQvPrinterService::StartClaim;
    int setter = 0, first = 0, third = 0, reader = 0;
    ASSERT_TRUE(m_service.holdPrinter(&setter));
    EXPECT_EQ(m_service.claimForStart(&setter), Claim::Overlap);  // its own
    EXPECT_EQ(m_service.claimForStart(&first), Claim::Promised);
    m_service.releasePrinter();  // the setting is over, its place not given back yet
    EXPECT_EQ(m_service.claimForStart(&third), Claim::Promised);
    EXPECT_FALSE(m_service.holdPrinter(&reader));
    EXPECT_TRUE(m_service.claimPromised(&first));
    m_service.resetJob();  // the first start's handler
    EXPECT_TRUE(m_service.claimPromised(&third));
    m_service.freePrinter();
    EXPECT_TRUE(m_service.holdPrinter(&reader));
    m_service.releasePrinter();
}

// A resume clears the printer while it restarts the job; a start promised the printer, whose
// turn comes meanwhile, claims it once the restart is over rather than losing it; a resume that
// ends with the job printing sets the printer free again, as the timer would.
TEST_F(DispatcherTest, APromisedStartClaimsThePrinterOnceAResumesRestartIsOver) {
    using Claim = cQvPrinterService::StartClaim;
    int setter = 0, first = 0;
    ASSERT_TRUE(m_service.holdPrinter(&setter));
    EXPECT_EQ(m_service.claimForStart(&first), Claim::Promised);
    m_service.releasePrinter();
    std::optional<cQvPrinterService::Restart> restart;
    restart.emplace(m_service);
    m_service.printerFree = false;  // what the resume's handler does
    m_service.m_printState = cQvPrinterService::kPrinting;
    std::atomic<bool> claimed{false};
    std::thread starting([&] { claimed = m_service.claimPromised(&first); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(claimed) << "claimed during the restart";
    restart.reset();
    starting.join();
    EXPECT_TRUE(claimed);
    EXPECT_FALSE(m_service.printerFree);
    m_service.resetJob();
    // Alone, a restart that leaves the job printing frees the printer at its end.
    m_service.m_printState = cQvPrinterService::kPrinting;
    {
        const cQvPrinterService::Restart alone(m_service);
        m_service.printerFree = false;
    }
    EXPECT_TRUE(m_service.printerFree);
    m_service.m_printState = cQvPrinterService::kIdle;
}

// A client whose job has ended holds nothing: its update that finds the printer still talking
// about a job as its turn comes (its own end's command) is refused busy, as it would have been at
// its judgement, and is not left without an answer.
TEST_F(DispatcherTest, AFormerOwnersUpdateThatMeetsTheJobsTalkAtItsTurnIsRefusedBusy) {
    m_service.printerSelected = true;
    int former = 0, other = 0, ran = 0;
    RequestDispatcher d(m_service, {{"updateFirmware", RowKind::UpdateFirmware, [&](cQvPrinterService&, ApiRequest& r) {
                                         ++ran;
                                         return ApiReply::makeResult(r.apiName, 0, "updated", 0);
                                     }}});
    m_service.jobs.setOwner(&former);  // its job has ended: its texts still go to it
    ASSERT_EQ(m_service.jobs.holder(), nullptr);
    PrinterLine::Turn ahead = m_service.line.take(&other, PrinterLine::Kind::Exchange);
    std::mutex lock;
    std::condition_variable changed;
    std::optional<std::string> reply;
    std::thread updating([&] {
        std::string text = request("updateFirmware");
        std::string got = d.dispatch(text, &former);
        std::lock_guard<std::mutex> lk(lock);
        reply = got;
        changed.notify_all();
    });
    // Judged with nothing on the line: it holds the printer and waits for its turn.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_service.updateHoldsPrinter() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_TRUE(m_service.updateHoldsPrinter());
    std::optional<cQvPrinterService::JobTalk> talk;
    talk.emplace(m_service);  // the printer talks about the ended job
    ahead.leave();
    {
        std::unique_lock<std::mutex> lk(lock);
        EXPECT_TRUE(changed.wait_for(lk, std::chrono::seconds(10), [&] { return reply.has_value(); }));
    }
    talk.reset();
    updating.join();
    EXPECT_EQ(ran, 0) << "the update began beside the job's talk";
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find("\"errorCode\":9"), std::string::npos) << *reply;
    EXPECT_TRUE(m_service.printerFree);
}
