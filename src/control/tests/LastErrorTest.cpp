#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "SdkLibrary.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "src/control/LastError.h"

// Writers on several threads, each storing records whose text names its code; readers on other
// threads must always see a matching pair and a text that stays readable.
TEST(LastErrorRecord, ConcurrentWritersNeverLeaveAMixedRecord) {
    SdkLibrary lib;
    auto getSn = SDK_FN(lib, getPrinterSn);          // {false, -1, "select printer connect first!"}
    auto pause = SDK_FN(lib, pausePrint);            // {false, 23, "printer not connect!"}
    auto start = SDK_FN(lib, startJob);              // {false, 6, "pageCount must be greater than 0"}
    auto get = SDK_FN(lib, getPrintLastError);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    std::vector<std::thread> ts;
    ts.emplace_back([&] { while (!stop) getSn(); });
    ts.emplace_back([&] { while (!stop) pause(); });
    ts.emplace_back([&] { while (!stop) start(1, 1, 1, 0, 0, nullptr, nullptr); });
    // Each reader checks a fixed number of records, however slow the machine is.
    constexpr int kReadsPerReader = 3000;
    std::vector<std::thread> readers;
    std::vector<std::string> badSeen(3);
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            for (int i = 0; i < kReadsPerReader; ++i) {
                const PrintLastError* e = get();
                std::string text = e->text ? e->text : "";
                int code = e->code;
                bool ok = (code == -1 && text == "select printer connect first!") ||
                          (code == 23 && text == "printer not connect!") ||
                          (code == 6 && text == "pageCount must be greater than 0") ||
                          (code == 0 && text == "no error!") || (code == 0 && text.empty());
                // The text stays valid however many writes happen meanwhile.
                std::this_thread::yield();
                if (!ok || std::strlen(e->text ? e->text : "") != text.size()) {
                    ++bad;
                    badSeen[r] = std::to_string(code) + " " + text;
                }
                ++reads;
            }
        });
    for (auto& t : readers) t.join();
    stop = true;
    for (auto& t : ts) t.join();
    EXPECT_EQ(bad.load(), 0) << badSeen[0] << badSeen[1] << badSeen[2];
    EXPECT_EQ(reads.load(), 3 * kReadsPerReader);
}

// A writer that cannot get the record in time writes nothing rather than racing the holder.
TEST(LastErrorRecord, TimedOutWriterDoesNotWrite) {
    LastError::resetToLoadState();
    ASSERT_TRUE(LastError::set(false, 23, "printer disconnect!"));
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_EQ(LastError::text(), "printer disconnect!");
    const PrintLastError* snap = LastError::snapshotForCaller();
    EXPECT_FALSE(snap->success);
    EXPECT_STREQ(snap->text, "printer disconnect!");
    // The snapshot the caller holds is not changed by a later write on another thread.
    std::thread([] { LastError::set(true, 0, "no error!"); }).join();
    EXPECT_STREQ(snap->text, "printer disconnect!");
    EXPECT_EQ(LastError::snapshotForCaller()->code, 0);

    const double scale = platform::Clock::timeScale();
    platform::Clock::setTimeScale(0.01);  // the 5 s writer wait becomes 50 ms
    std::atomic<bool> held{false}, done{false};
    std::thread stuck([&] {
        LastError::recordMutex().wait();
        held = true;
        while (!done) std::this_thread::yield();
        LastError::recordMutex().release();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(LastError::set(false, 9, "printing!"));
    done = true;
    stuck.join();
    platform::Clock::setTimeScale(scale);
    EXPECT_EQ(LastError::code(), 0);
    EXPECT_EQ(LastError::text(), "no error!");
}
