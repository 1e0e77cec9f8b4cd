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
