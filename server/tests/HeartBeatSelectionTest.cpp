// The heartbeat's status read beside a change of the selected printer (a new client's automatic
// connection on the chores thread, a client's "selectPrinter"): a selection closes the printer's
// port and opens it again, and a status read meanwhile fails. The library answers such a read with
// its fallback report (after it reconnected) or nothing (it could not), so a read overlapping a
// switch makes the client's cover and power flicker, or has the heartbeat close the printer just
// selected. Neither may overlap the other: whichever comes second waits, or the beat skips its read.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StubSdk.h"
#include "platform/Console.h"
#include "server/ApiReply.h"
#include "server/DispatchTable.h"
#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"

namespace {

// One printer port. A selection closes it and opens it again (and can be held with the port
// closed); a status read can be held in the middle of its exchange. Records whether the two met.
struct SwitchingPort {
    static inline std::mutex lock;
    static inline std::condition_variable changed;
    static inline bool open = true;
    static inline int switching = 0;
    static inline int reading = 0;
    static inline int switches = 0;  // selections begun
    static inline int overlaps = 0;  // a selection and a read at once
    static inline bool holdSwitch = false, switchHeld = false;
    static inline bool holdRead = false, readHeld = false;
    static inline bool reconnects = true;  // a failed read: the fallback report, or nothing
    static inline std::string selected;
    static inline int closeCalls = 0;

    static void reset() {
        std::lock_guard<std::mutex> lk(lock);
        open = true;
        switching = reading = switches = overlaps = closeCalls = 0;
        holdSwitch = switchHeld = holdRead = readHeld = false;
        reconnects = true;
        selected.clear();
    }
    static void release() {
        {
            std::lock_guard<std::mutex> lk(lock);
            holdSwitch = holdRead = false;
        }
        changed.notify_all();
    }
    static bool select(char* name, int* port) {
        std::unique_lock<std::mutex> lk(lock);
        ++switches;
        ++switching;
        if (reading) ++overlaps;
        open = false;
        if (holdSwitch) {
            switchHeld = true;
            changed.notify_all();
            changed.wait(lk, [] { return !holdSwitch; });
        }
        if (*name == '\0') {
            std::strcpy(name, "K40_1");
            *port = 3;
        }
        selected = name;
        open = true;
        --switching;
        return true;
    }
    static char* status() {
        std::unique_lock<std::mutex> lk(lock);
        ++reading;
        if (switching) ++overlaps;
        const int switchesBefore = switches;
        const bool openBefore = open;
        if (holdRead) {
            readHeld = true;
            changed.notify_all();
            changed.wait(lk, [] { return !holdRead; });
        }
        --reading;
        if (openBefore && switches == switchesBefore) return StubSdk::dupText(kReport);
        return reconnects ? StubSdk::dupText("{\"capStatus\":0,\"power\":0}") : nullptr;
    }
    // Waits until cond holds (or 10 s pass), the port's lock held; looks again every millisecond
    // for what does not notify (the selection lock's waiters).
    static bool waitFor(const std::function<bool()>& cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::unique_lock<std::mutex> lk(lock);
        while (!cond()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            changed.wait_for(lk, std::chrono::milliseconds(1));
        }
        return true;
    }
    static constexpr const char* kReport = "{\"capStatus\":1,\"paperStatus\":0,\"power\":80,\"rfidStatus\":0}";
};

std::vector<std::string> g_sent;
std::mutex g_sentLock;

void captureSink(void*, const char* text, int length) {
    std::lock_guard<std::mutex> lk(g_sentLock);
    g_sent.emplace_back(text, static_cast<size_t>(length));
}

class HeartBeatSelection : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Console::setSink([](const std::string&) {});
        SwitchingPort::reset();
        SdkApi& api = service.sdk();
        api = StubSdk::make();
        api.getAllPrinters = [] { return StubSdk::dupText("{\"K40_1\":\"3\",\"V9_2\":\"4\"}"); };
        api.selectPrinter = &SwitchingPort::select;
        api.getPrinterHighLevelInfo = &SwitchingPort::status;
        api.getConnectPrinter = []() -> char* {
            std::lock_guard<std::mutex> lk(SwitchingPort::lock);
            return SwitchingPort::selected.empty() ? nullptr : StubSdk::dupText(SwitchingPort::selected.c_str());
        };
        api.closePrinter = [] {
            std::lock_guard<std::mutex> lk(SwitchingPort::lock);
            ++SwitchingPort::closeCalls;
            SwitchingPort::selected.clear();
            return true;
        };
        // The first beat connects the printer and reports the list and the four statuses.
        ASSERT_EQ(beat().size(), 5u);
        ASSERT_EQ(SwitchingPort::selected, "K40_1");
    }
    void TearDown() override {
        SwitchingPort::release();
        platform::Console::setSink(nullptr);
    }
    // The notices of one beat, as the client gets them.
    std::vector<std::string> beat() {
        {
            std::lock_guard<std::mutex> lk(g_sentLock);
            g_sent.clear();
        }
        service.heartBeat(&captureSink, nullptr);
        std::lock_guard<std::mutex> lk(g_sentLock);
        return g_sent;
    }
    std::string selectRequest() {
        std::string text = R"({"apiName":"selectPrinter","parameter":{"printerName":"V9_2","port":4}})";
        return dispatcher.dispatch(text);
    }

    cQvPrinterService service;
    RequestDispatcher dispatcher{service, DispatchTable::rows()};
};

// The automatic connection holds the port closed (its selection half done) when a beat comes: the
// beat reads no status, so the client sees no fallback cover and power, and closes nothing.
TEST_F(HeartBeatSelection, ABeatDuringTheAutomaticConnectionReadsNoStatus) {
    SwitchingPort::holdSwitch = true;
    std::thread chores([this] { service.autoConnectPrinter(); });  // a new client's connection
    ASSERT_TRUE(SwitchingPort::waitFor([] { return SwitchingPort::switchHeld; }));
    const std::vector<std::string> during = beat();
    SwitchingPort::release();
    chores.join();
    const std::vector<std::string> after = beat();
    EXPECT_TRUE(during.empty()) << during.front();
    EXPECT_TRUE(after.empty()) << after.front();
    EXPECT_EQ(SwitchingPort::overlaps, 0);
    EXPECT_EQ(SwitchingPort::closeCalls, 0);
}

// A status read is under way when the printer is switched, by the automatic connection or by a
// client's "selectPrinter": the switch waits for the read's end, the read answers the printer's
// report, and the printer just selected stays selected.
TEST_F(HeartBeatSelection, ASwitchWaitsForTheStatusReadUnderWay) {
    struct Case {
        const char* switcher;
        std::function<void()> run;
        std::function<bool()> waiting;  // the switch waits for its turn
        const char* selected;
    } const cases[] = {
        {"automatic connection", [this] { service.autoConnectPrinter(); },
         [this] { return service.selectionLock.switchWaiting(); }, "K40_1"},
        {"selectPrinter request", [this] { selectRequest(); }, [this] { return service.selectionLock.sharedWaiting(); },
         "V9_2"},
    };
    for (const bool reconnects : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.switcher) + (reconnects ? ", a failed read reconnects" : ", a failed read fails"));
            {
                std::lock_guard<std::mutex> lk(SwitchingPort::lock);
                SwitchingPort::overlaps = SwitchingPort::closeCalls = 0;
                SwitchingPort::reconnects = reconnects;
                SwitchingPort::holdRead = true;
                SwitchingPort::readHeld = false;
            }
            const int switchesBefore = SwitchingPort::switches;
            std::vector<std::string> notices;
            std::thread beats([&] { notices = beat(); });
            ASSERT_TRUE(SwitchingPort::waitFor([] { return SwitchingPort::readHeld; }));
            std::thread switcher(c.run);
            // Until the switch waits for its turn, or (wrongly) closes the port under the read.
            const bool met =
                SwitchingPort::waitFor([&] { return SwitchingPort::switches > switchesBefore || c.waiting(); });
            SwitchingPort::release();
            switcher.join();
            beats.join();
            EXPECT_TRUE(met);
            EXPECT_EQ(SwitchingPort::overlaps, 0);
            EXPECT_TRUE(notices.empty()) << notices.front();
            EXPECT_EQ(SwitchingPort::closeCalls, 0);
            EXPECT_EQ(SwitchingPort::selected, c.selected);
            SwitchingPort::selected = "K40_1";
        }
    }
}

}  // namespace
