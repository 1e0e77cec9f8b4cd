#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SdkLibrary.h"
#include "src/control/LastError.h"

// Callers on several threads, each calling an export that fails its own way and reading the
// record right after: each reads its own call's outcome, never another thread's, and the text
// stays readable however many writes happen meanwhile.
TEST(LastErrorRecord, EachCallerReadsItsOwnCallsOutcome) {
    SdkLibrary lib;
    auto get = SDK_FN(lib, getPrintLastError);
    auto getSn = SDK_FN(lib, getPrinterSn);
    auto pause = SDK_FN(lib, pausePrint);
    auto start = SDK_FN(lib, startJob);
    struct Caller {
        std::function<void()> call;
        int code;
        const char* text;
    };
    const Caller callers[] = {
        {[&] { getSn(); }, -1, "select printer connect first!"},
        {[&] { pause(); }, 23, "printer not connect!"},
        {[&] { start(1, 1, 1, 0, 0, nullptr, nullptr); }, 6, "pageCount must be greater than 0"},
    };
    // A fixed number of calls each, however slow the machine is.
    constexpr int kCalls = 3000;
    std::atomic<int> bad{0};
    std::vector<std::string> badSeen(std::size(callers));
    std::vector<std::thread> ts;
    for (size_t c = 0; c < std::size(callers); ++c)
        ts.emplace_back([&, c] {
            for (int i = 0; i < kCalls; ++i) {
                callers[c].call();
                const PrintLastError* e = get();
                const std::string text = e->text ? e->text : "";
                std::this_thread::yield();
                if (e->success || e->code != callers[c].code || text != callers[c].text ||
                    std::strlen(e->text ? e->text : "") != text.size()) {
                    ++bad;
                    badSeen[c] = std::to_string(e->code) + " " + text;
                }
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(bad.load(), 0) << badSeen[0] << badSeen[1] << badSeen[2];
}

// A write on another thread leaves the caller's record, and the copy it holds, as they were; an
// error of another thread leaves nothing pending here.
TEST(LastErrorRecord, AnotherThreadsWriteLeavesTheCallersRecord) {
    LastError::resetToLoadState();
    EXPECT_EQ(LastError::snapshotForCaller()->text, nullptr);
    ASSERT_TRUE(LastError::set(false, 23, "printer disconnect!"));
    const PrintLastError* snap = LastError::snapshotForCaller();
    EXPECT_FALSE(snap->success);
    EXPECT_STREQ(snap->text, "printer disconnect!");
    std::thread([] { LastError::set(true, 0, "no error!"); }).join();
    EXPECT_STREQ(snap->text, "printer disconnect!");
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_EQ(LastError::text(), "printer disconnect!");

    LastError::set(true, 0, "no error!");
    bool pendingThere = false;
    std::thread([&] {
        LastError::set(false, -3, "no support!");
        pendingThere = LastError::pending();
    }).join();
    EXPECT_TRUE(pendingThere);
    EXPECT_FALSE(LastError::pending());
    EXPECT_EQ(LastError::snapshotForCaller()->code, 0);
}

// A thread that has made no call of its own reads the process's latest record, whichever thread
// wrote it; a thread that has made one keeps reading its own, whatever others write after it.
TEST(LastErrorRecord, AThreadWithoutACallOfItsOwnReadsTheLatestRecord) {
    SdkLibrary lib;
    auto get = SDK_FN(lib, getPrintLastError);
    struct Seen {
        bool success;
        int code;
        std::string text;
    };
    auto seen = [&] {
        const PrintLastError* e = get();
        return Seen{e->success, e->code, e->text ? e->text : "<null>"};
    };
    auto onNewThread = [](const std::function<void()>& f) { std::thread(f).join(); };

    Seen aOwn{}, aAfterB{}, bFresh{}, bOwn{}, cFresh{};
    std::thread a([&] {
        SDK_FN(lib, getPrinterSn)();  // {false, -1, select first}
        aOwn = seen();
        onNewThread([&] { bFresh = seen(); });
        onNewThread([&] {
            SDK_FN(lib, pausePrint)();  // {false, 23, printer not connect}
            bOwn = seen();
        });
        aAfterB = seen();
    });
    a.join();
    onNewThread([&] { cFresh = seen(); });

    const struct {
        const char* who;
        Seen got;
        int code;
        const char* text;
    } rows[] = {
        {"A after its own call", aOwn, -1, "select printer connect first!"},
        {"B before any call: A's, the latest", bFresh, -1, "select printer connect first!"},
        {"B after its own call", bOwn, 23, "printer not connect!"},
        {"A after B's call: still its own", aAfterB, -1, "select printer connect first!"},
        {"C before any call: B's, the latest", cFresh, 23, "printer not connect!"},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(r.got.success) << r.who;
        EXPECT_EQ(r.got.code, r.code) << r.who;
        EXPECT_EQ(r.got.text, r.text) << r.who;
    }
}
