// The heartbeat against the simulator: printers coming and going and the status changes of a
// first-generation printer, as notifications the client receives.
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "SimServerFixture.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "server/ApiReply.h"
#include "src/control/LastError.h"
#include "src/control/PrinterSelection.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "tools/qvPrinterSim/SimControl.h"

namespace {

std::vector<std::string> g_sent;

void captureSink(void*, const char* text, int length) { g_sent.emplace_back(text, static_cast<size_t>(length)); }

Json::Value parsed(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(ApiReply::parse(text, v)) << text;
    return v;
}

class HeartBeatTest : public SimServerFixture {
protected:
    void SetUp() override {
        SimServerFixture::SetUp();
        g_sent.clear();
        s_self = this;
        // The printer list and the selection of the simulator's printer, as discovery gives them.
        service.sdk().getAllPrinters = [] { return s_self->listPrinters(); };
        service.sdk().selectPrinter = [](char* name, int* port) { return s_self->selectFirst(name, port); };
    }
    void TearDown() override {
        s_self = nullptr;
        SimServerFixture::TearDown();
    }

    char* listPrinters() {
        LastError::set(true, 0, "no error!");
        if (!m_attached) {
            LastError::set(false, 23, "no device connect!");
            return nullptr;
        }
        const std::string list = "{\"" + m_modelName + "\":\"" + std::to_string(kCom) + "\"}";
        char* p = static_cast<char*>(std::malloc(list.size() + 1));
        std::memcpy(p, list.c_str(), list.size() + 1);
        return p;
    }
    bool selectFirst(char* name, int* port) {
        if (!m_attached) return false;
        if (!PrinterSelection::current()) {
            printer = m_make();
            if (!printer->connectPrinter("", kCom)) return false;
            printer->m_comPort = kCom;
            PrinterSelection::select(printer);
        }
        std::strcpy(name, m_modelName.c_str());
        *port = kCom;
        return true;
    }

    // A printer on the port, with the state it had when it was pulled out.
    void plugIn() {
        sim = std::make_unique<qvsim::SettledSim>(m_profile);
        ASSERT_TRUE(sim->start(kCom, map));
        m_attached = true;
    }
    void pullOut() {
        m_attached = false;
        sim->updateProfile([this](qvsim::SimProfile& p) { m_profile = p; });
        sim->stop();
    }
    // The notifications of one beat.
    std::vector<Json::Value> beat() {
        g_sent.clear();
        service.heartBeat(&captureSink, this);
        std::vector<Json::Value> out;
        for (const auto& t : g_sent) out.push_back(parsed(t));
        return out;
    }
    static std::string callbackName(const Json::Value& n) { return n["resultAck"]["callback"]["name"].asString(); }

    static inline HeartBeatTest* s_self = nullptr;
    bool m_attached = false;
    qvsim::SimProfile m_profile = *qvsim::SimProfile::find("K6T");
    // The model the list names and the class built for it.
    std::string m_modelName = "K6T";
    std::function<std::shared_ptr<CqvPrinter>()> m_make = [] { return std::make_shared<CqvPrinter>(); };
};

TEST_F(HeartBeatTest, PrinterComesStatusChangesAndPrinterGoes) {
    plugIn();
    // First beat: the printer is selected, the list is announced, then every status it reports.
    auto n = beat();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_TRUE(service.printerSelected);
    EXPECT_EQ(service.selectedPrinterName(), "K6T");
    EXPECT_EQ(n[0]["apiName"], "printStatus");
    EXPECT_EQ(n[0]["resultAck"]["online"], "online");
    EXPECT_EQ(n[0]["resultAck"]["info"], "");
    EXPECT_EQ(n[0]["resultAck"]["onlinePrinter"]["K6T"], std::to_string(kCom));
    EXPECT_EQ(n[1]["apiName"], "getPrinterHighLevelInfo");
    EXPECT_EQ(callbackName(n[1]), "onCoverStatusChange");
    EXPECT_EQ(n[1]["resultAck"]["callback"]["coverStatus"], 0);
    EXPECT_EQ(n[1]["resultAck"]["result"], true);
    EXPECT_EQ(n[1]["resultAck"]["errorCode"], 0);
    EXPECT_EQ(n[1]["resultAck"]["info"]["power"], 80);  // the report as an object
    EXPECT_EQ(callbackName(n[2]), "onElectricityChange");
    EXPECT_EQ(n[2]["resultAck"]["callback"]["powerLever"], 80);
    // Notices are written in the styled form.
    EXPECT_NE(g_sent.back().find("\n\t\"apiName\" : \"getPrinterHighLevelInfo\""), std::string::npos);

    // Nothing changed: nothing sent.
    EXPECT_TRUE(beat().empty());

    // Cover opened.
    sim->updateProfile([](qvsim::SimProfile& p) { p.capStatus = 1; });
    n = beat();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(callbackName(n[0]), "onCoverStatusChange");
    EXPECT_EQ(n[0]["resultAck"]["callback"]["coverStatus"], 1);
    EXPECT_EQ(n[0]["resultAck"]["info"]["capStatus"], 1);

    // Power dropped.
    sim->updateProfile([](qvsim::SimProfile& p) { p.power = 5; });
    n = beat();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(callbackName(n[0]), "onElectricityChange");
    EXPECT_EQ(n[0]["resultAck"]["callback"]["powerLever"], 5);

    // Unplugged: "offline" with the library's reason.
    pullOut();
    n = beat();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0]["apiName"], "printStatus");
    EXPECT_EQ(n[0]["resultAck"]["online"], "offline");
    EXPECT_EQ(n[0]["resultAck"]["info"], "no device connect!");
    EXPECT_FALSE(n[0]["resultAck"].isMember("onlinePrinter"));
    EXPECT_EQ(service.heartBeatState().lastCoverStatus, -1);
    EXPECT_TRUE(beat().empty());

    // Plugged back: "online" again and the statuses as new.
    PrinterSelection::select(nullptr);
    plugIn();
    n = beat();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0]["resultAck"]["online"], "online");
    EXPECT_EQ(n[1]["resultAck"]["callback"]["coverStatus"], 1);
    EXPECT_EQ(n[2]["resultAck"]["callback"]["powerLever"], 5);
    EXPECT_TRUE(beat().empty());
}

TEST_F(HeartBeatTest, StatusReadThatFailsClosesThePrinter) {
    plugIn();
    beat();
    ASSERT_TRUE(PrinterSelection::current());
    // The port is gone while the list still names the printer: the status read and the
    // reconnect fail, and the printer is closed.
    sim->stop();
    EXPECT_TRUE(beat().empty());
    EXPECT_FALSE(PrinterSelection::current());
}

}  // namespace

namespace {

// A library whose printer reports all four status values (the report of the later printer
// generations), and whose list and last error the test sets.
struct ScriptedLibrary {
    static inline std::string list;  // empty: none
    static inline std::string report;
    static inline bool reportOk = true;
    static inline PrintLastError error{true, 0, nullptr};
    static inline std::string errorText;
    static inline int closeCalls = 0;
    static inline int selectCalls = 0;

    static char* dup(const std::string& t) {
        char* p = static_cast<char*>(std::malloc(t.size() + 1));
        std::memcpy(p, t.c_str(), t.size() + 1);
        return p;
    }
    static SdkApi make() {
        SdkApi api;
        api.getAllPrinters = [] { return list.empty() ? nullptr : dup(list); };
        api.getPrinterHighLevelInfo = [] { return reportOk ? dup(report) : nullptr; };
        api.getPrintLastError = [] {
            error.text = errorText.data();
            return &error;
        };
        api.freeData = [](void* p) { std::free(p); };
        api.closePrinter = [] {
            ++closeCalls;
            return true;
        };
        api.selectPrinter = [](char* name, int* port) {
            ++selectCalls;
            std::strcpy(name, "K40");
            *port = 3;
            return true;
        };
        api.getProtocolVersion = [] { return 2; };
        return api;
    }
};

std::string report(int cover, int power, int paper, int rfid) {
    return "{\"capStatus\":" + std::to_string(cover) + ",\"paperStatus\":" + std::to_string(paper) +
           ",\"power\":" + std::to_string(power) + ",\"rfidStatus\":" + std::to_string(rfid) + "}";
}

class HeartBeatStatus : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(1.0);  // the heartbeat's interval as it is
        service.sdk() = ScriptedLibrary::make();
        script();
        platform::Console::setSink([](const std::string&) {});
    }
    void TearDown() override { platform::Console::setSink(nullptr); }
    // The library's answers as each test starts: the K40 listed, its status readable.
    static void script() {
        ScriptedLibrary::list = "{\"K40\":\"3\"}";
        ScriptedLibrary::report = report(0, 3, 0, 0);
        ScriptedLibrary::reportOk = true;
        ScriptedLibrary::error.code = 0;
        ScriptedLibrary::errorText = "no error!";
        ScriptedLibrary::closeCalls = 0;
        ScriptedLibrary::selectCalls = 0;
    }
    std::vector<Json::Value> beat() {
        g_sent.clear();
        service.heartBeat(&captureSink, nullptr);
        std::vector<Json::Value> out;
        for (const auto& t : g_sent) out.push_back(parsed(t));
        return out;
    }
    static std::vector<std::string> names(const std::vector<Json::Value>& notices) {
        std::vector<std::string> out;
        for (const auto& n : notices)
            out.push_back(n["apiName"] == "printStatus" ? "printStatus:" + n["resultAck"]["online"].asString()
                                                        : n["resultAck"]["callback"]["name"].asString());
        return out;
    }
    cQvPrinterService service;
};

using Names = std::vector<std::string>;

TEST_F(HeartBeatStatus, EachChangedValueGetsItsOwnCallbackInOrder) {
    EXPECT_EQ(names(beat()), (Names{"printStatus:online", "onCoverStatusChange", "onElectricityChange",
                                    "onPaperStatusChange", "onConsumablesRfidReadStatusChange"}));
    EXPECT_EQ(ScriptedLibrary::selectCalls, 1);
    EXPECT_TRUE(beat().empty());
    EXPECT_EQ(ScriptedLibrary::selectCalls, 1);  // selected and listed: no new selection

    ScriptedLibrary::report = report(0, 3, 1, 0);  // paper out
    auto n = beat();
    ASSERT_EQ(names(n), (Names{"onPaperStatusChange"}));
    EXPECT_EQ(n[0]["resultAck"]["callback"]["paperStatus"], 1);
    EXPECT_EQ(n[0]["resultAck"]["info"]["paperStatus"], 1);

    ScriptedLibrary::report = report(1, 3, 1, 2);  // cover open and the consumable unreadable
    n = beat();
    ASSERT_EQ(names(n), (Names{"onCoverStatusChange", "onConsumablesRfidReadStatusChange"}));
    EXPECT_EQ(n[1]["resultAck"]["callback"]["consumableRfidReadStatus"], 2);
    // A member the printer stops reporting counts as -1.
    ScriptedLibrary::report = "{\"capStatus\":1,\"paperStatus\":1,\"rfidStatus\":2}";
    n = beat();
    ASSERT_EQ(names(n), (Names{"onElectricityChange"}));
    EXPECT_EQ(n[0]["resultAck"]["callback"]["powerLever"], -1);
}

TEST_F(HeartBeatStatus, BusyPrinterIsNotReportedOffline) {
    beat();
    ScriptedLibrary::list.clear();
    ScriptedLibrary::error.code = 9;
    ScriptedLibrary::errorText = "printing!";
    EXPECT_TRUE(beat().empty());
    // The empty list was remembered: the printer's return is announced.
    ScriptedLibrary::list = "{\"K40\":\"3\"}";
    ScriptedLibrary::error.code = 0;
    EXPECT_EQ(names(beat()), (Names{"printStatus:online"}));
}

TEST_F(HeartBeatStatus, ListChangeThatDropsTheSelectedPrinterSelectsAnother) {
    beat();
    ScriptedLibrary::list = "{\"K6T\":\"4\"}";
    const int before = ScriptedLibrary::selectCalls;
    auto n = beat();
    EXPECT_EQ(ScriptedLibrary::selectCalls, before + 1);
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n[0]["resultAck"]["onlinePrinter"]["K6T"], "4");
}

TEST_F(HeartBeatStatus, UnreadableStatusSendsNothingAndAFailedReadClosesThePrinter) {
    beat();
    ScriptedLibrary::report = "not json";
    EXPECT_TRUE(beat().empty());
    EXPECT_EQ(ScriptedLibrary::closeCalls, 0);
    ScriptedLibrary::reportOk = false;
    ScriptedLibrary::error.code = 23;
    EXPECT_TRUE(beat().empty());
    EXPECT_EQ(ScriptedLibrary::closeCalls, 1);
}

// While a job is open, paused with its page waiting or printing between pages, the beat neither
// selects a printer (a selection resets the job) nor closes one, whatever it saw before: its first
// beat coming only now, a list that came back empty, a list without the selected printer, a
// failed status read. Without a job it does both.
TEST_F(HeartBeatStatus, AnOpenJobKeepsItsPrinterWhateverTheBeatSees) {
    const std::string listed = ScriptedLibrary::list;
    struct Seen {
        const char* what;
        bool beatBefore;                   // a beat ran before the job
        std::function<void()> beforeJob;   // then this, and one more beat
        std::function<void()> duringJob;   // what the library says at the beat during the job
    } const seen[] = {
        {"no beat before the job", false, [] {}, [] {}},
        {"an empty list", true, [] { ScriptedLibrary::list.clear(); }, [&] { ScriptedLibrary::list = listed; }},
        {"the selected printer gone from the list", true, [] {},
         [] { ScriptedLibrary::list = "{\"K6T\":\"4\"}"; }},
        {"a failed status read", true, [] {},
         [] {
             ScriptedLibrary::reportOk = false;
             ScriptedLibrary::error.code = 23;
         }},
    };
    struct Job {
        const char* what;
        int state;
        bool pagePending;
        bool keeps;  // the printer stays as it is
    } const jobs[] = {
        {"paused with its page waiting", cQvPrinterService::kPause, true, true},
        {"open between pages", cQvPrinterService::kPrinting, false, true},
        {"none", cQvPrinterService::kIdle, false, false},
    };
    for (const Seen& s : seen) {
        for (const Job& j : jobs) {
            SCOPED_TRACE(std::string(s.what) + ", job " + j.what);
            script();
            cQvPrinterService svc;
            svc.sdk() = ScriptedLibrary::make();
            const auto beatOnce = [&] { svc.heartBeat(&captureSink, nullptr); };
            if (s.beatBefore) {
                beatOnce();
                s.beforeJob();
                beatOnce();
            }
            while (!svc.workerWaitingForTask) std::this_thread::yield();
            svc.m_printState = j.state;
            if (j.pagePending) {
                ASSERT_TRUE(svc.printQueue.reserve());
            }
            const int selects = ScriptedLibrary::selectCalls;
            const int closes = ScriptedLibrary::closeCalls;
            s.duringJob();
            beatOnce();
            const bool changed = ScriptedLibrary::selectCalls != selects || ScriptedLibrary::closeCalls != closes;
            EXPECT_EQ(changed, !j.keeps);
            if (!j.keeps) continue;
            EXPECT_EQ(svc.m_printState, j.state);
            EXPECT_EQ(svc.printQueue.reservedPending(), j.pagePending ? 1 : 0);
        }
    }
}

TEST_F(HeartBeatStatus, NoPrinterListedEndsTheBeatBeforeTheStatus) {
    ScriptedLibrary::list.clear();
    ScriptedLibrary::error.code = 23;
    ScriptedLibrary::errorText = "no device connect!";
    auto n = beat();
    ASSERT_EQ(names(n), (Names{"printStatus:offline"}));
    EXPECT_EQ(n[0]["resultAck"]["info"], "no device connect!");
    EXPECT_TRUE(beat().empty());  // still none: nothing new, and no status read
    EXPECT_EQ(ScriptedLibrary::closeCalls, 0);
}

}  // namespace

namespace {

// The timer's gate: while a request is dispatched, the printer is claimed or a page prints, no
// beat runs and nothing is sent, however the printer's state changes meanwhile; a paused job or
// one open between pages lets it run.
TEST_F(HeartBeatStatus, NothingIsSentWhileARequestRunsOrAPagePrints) {
    HeartBeat& hb = service.heartBeatState();
    uint64_t now = 1000;
    const auto tick = [&](uint64_t advanceMs) {
        now += advanceMs;
        g_sent.clear();
        const HeartBeat::Tick t = hb.check(service, now);
        if (t == HeartBeat::Tick::Beat) service.heartBeat(&captureSink, nullptr);  // as the transport does
        return t;
    };
    EXPECT_EQ(tick(0), HeartBeat::Tick::Beat);
    EXPECT_EQ(g_sent.size(), 5u);
    EXPECT_EQ(tick(1999), HeartBeat::Tick::Waiting);

    ScriptedLibrary::report = report(1, 3, 0, 0);  // cover opened
    struct Busy {
        const char* what;
        std::function<void(cQvPrinterService&, bool)> set;
    } const busy[] = {
        {"request dispatched", [](cQvPrinterService& s, bool on) { s.requestsRunning = on ? 1 : 0; }},
        {"printer claimed", [](cQvPrinterService& s, bool on) { s.printerFree = !on; }},
        {"page printing",
         [](cQvPrinterService& s, bool on) {
             s.m_printState = on ? 1 : 0;
             if (on) {
                 s.printQueue.reserve();  // a page pending
             } else {
                 s.printQueue.reset();
             }
         }},
    };
    for (const Busy& b : busy) {
        b.set(service, true);
        EXPECT_EQ(tick(5000), HeartBeat::Tick::Busy) << b.what;
        EXPECT_TRUE(g_sent.empty()) << b.what;
        b.set(service, false);
    }
    // Paused is not printing: the beat runs and tells the change it missed.
    service.m_printState = 2;
    EXPECT_EQ(tick(0), HeartBeat::Tick::Beat);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(parsed(g_sent[0])["resultAck"]["callback"]["coverStatus"], 1);
    EXPECT_EQ(tick(100), HeartBeat::Tick::Waiting);
    // Nor is a job open between pages: the worker waits for its next page.
    while (!service.workerWaitingForTask) std::this_thread::yield();
    service.m_printState = 1;
    ScriptedLibrary::report = report(0, 3, 0, 0);  // cover closed
    EXPECT_EQ(tick(5000), HeartBeat::Tick::Beat);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(parsed(g_sent[0])["resultAck"]["callback"]["coverStatus"], 0);
}

}  // namespace

// An R7 reports cover, paper and RFID, and no power: one notice for each of the three on the
// first beat, then one for each change.
TEST_F(HeartBeatTest, R7CoverPaperAndRfidWithoutPower) {
    m_modelName = "R7";
    m_make = [] { return std::make_shared<Cr7Printer>(); };
    m_profile = *qvsim::SimProfile::find("R7");
    m_profile.firmware[0] = 2;
    m_profile.firmware[1] = 5;
    m_profile.paperStatus = 1;
    plugIn();
    auto n = beat();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0]["apiName"], "printStatus");
    EXPECT_EQ(callbackName(n[1]), "onCoverStatusChange");
    EXPECT_EQ(callbackName(n[2]), "onPaperStatusChange");
    EXPECT_EQ(n[2]["resultAck"]["callback"]["paperStatus"], 1);
    EXPECT_EQ(callbackName(n[3]), "onConsumablesRfidReadStatusChange");
    EXPECT_FALSE(n[1]["resultAck"]["info"].isMember("power"));
    struct Change {
        const char* line;  // the simulator's control line
        const char* callback;
        const char* key;
        int value;
    } const changes[] = {
        {"set capStatus 1", "onCoverStatusChange", "coverStatus", 1},
        {"set paperStatus 0", "onPaperStatusChange", "paperStatus", 0},
        {"set rfidStatus 2", "onConsumablesRfidReadStatusChange", "consumableRfidReadStatus", 2},
        {"set power 5", nullptr, nullptr, 0},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(qvsim::SimControl::apply(*sim, c.line), "ok");
        n = beat();
        if (!c.callback) {
            EXPECT_TRUE(n.empty());
            continue;
        }
        ASSERT_EQ(n.size(), 1u);
        EXPECT_EQ(callbackName(n[0]), c.callback);
        EXPECT_EQ(n[0]["resultAck"]["callback"][c.key], c.value);
    }
}
