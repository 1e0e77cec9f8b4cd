// The process functions of the watchdog and its log, on the real system.
#include <sys/stat.h>

#include "platform/PeriodicTimer.h"
#include "service/ServiceLog.h"
#include "service/Watchdog.h"
#include "service/tests/WatchdogFixture.h"

TEST(ProcessNames, MatchWholeNamesInAnyCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"qvPrinter", "qvPrinter", true},  {"QVPRINTER", "qvPrinter", true}, {"qvprinter", "QvPrinter", true},
        {"qvPrinterSim", "qvPrinter", false}, {"qvPrinte", "qvPrinter", false}, {"", "qvPrinter", false},
        {"qvPrinterService", "qvPrinter", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Process::sameName(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(ProcessSnapshot, ListsThisProgram) {
    bool found = false;
    for (const auto& p : platform::Process::snapshot())
        if (p.pid == getpid()) found = p.name == "watchdog_tests";
    EXPECT_TRUE(found);
}

// A process that has ended but is not yet reaped (its parent, often the init process, reaps it
// later) runs no more: the watcher must not take a dead server for a running one.
TEST(ProcessSnapshot, LeavesOutEndedProcessesNotYetReaped) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    for (int i = 0; i < 500 && platform::Process::alive(child); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(platform::Process::alive(child));
    bool listed = false;
    for (const auto& p : platform::Process::snapshot()) listed = listed || p.pid == child;
    EXPECT_FALSE(listed);
    waitpid(child, nullptr, 0);
}

using ProcessStart = WatchdogFixture;

TEST_F(ProcessStart, FailuresCarryTheirErrno) {
    int error = 0;
    EXPECT_EQ(platform::Process::startDetached((m_dir / "missing").string(), {}, &error), 0);
    EXPECT_EQ(error, ENOENT);
    const fs::path plain = m_dir / "plain";
    std::ofstream(plain) << "not a program";
    chmod(plain.c_str(), 0644);
    if (geteuid() != 0) {
        EXPECT_EQ(platform::Process::startDetached(plain.string(), {}, &error), 0);
        EXPECT_EQ(error, EACCES);
    }
    EXPECT_EQ(platform::Process::startDetached("relative/name", {}, &error), 0);
    EXPECT_EQ(error, EINVAL);
}

// The first process of the name is ended; the program never ends itself.
TEST_F(ProcessStart, KillByNameEndsTheFirstMatchOnly) {
    const fs::path server = placeServer();
    const pid_t a = platform::Process::startDetached(server.string());
    const pid_t b = platform::Process::startDetached(server.string());
    ASSERT_TRUE(a && b);
    m_children = {a, b};
    std::string upper = m_server;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(killProcessByName(upper));
    const int alive = platform::Process::alive(a) + platform::Process::alive(b);
    EXPECT_EQ(alive, 1);
    // Never the program itself: the watchdog, under a name no other process has, uninstalls with
    // a server of its own name and ends normally. (Asking this test program to end its own name
    // would end every other run of it on the machine, the tests running beside this one too.)
    const fs::path self = m_dir / ("qvSelfT" + std::to_string(getpid()));
    fs::copy_file(m_program, self);
    m_program = self;
    auto env = environment();
    env["QV_WATCHDOG_SERVER"] = self.filename().string();
    EXPECT_EQ(run({"n"}, env), 0);
}

// Entries from several threads at once stay whole, one a line.
TEST_F(ProcessStart, ServiceLogEntriesNeverMix) {
    const fs::path path = m_dir / "Service.log";
    ASSERT_TRUE(ServiceLog::open(path.string()));
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i) ServiceLog::entry("收到服务消息：" + std::string(40, char('a' + t)), i);
        });
    for (auto& w : writers) w.join();
    ServiceLog::close();
    std::istringstream lines(file(path));
    std::string line;
    int count = 0;
    const std::string head = gbk("收到服务消息：");
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        const std::string body = line.substr(head.size(), 40);
        EXPECT_EQ(body, std::string(40, body[0])) << line;
    }
    EXPECT_EQ(count, 8 * 300);
}

TEST(PeriodicTimerTicks, RunsEveryIntervalAndStopsAtOnce) {
    platform::PeriodicTimer timer;
    std::atomic<int> ticks{0};
    const auto begin = std::chrono::steady_clock::now();
    timer.start(20, [&] { ++ticks; });
    while (ticks < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(55));
    timer.start(1, [&] { ticks += 100; });  // a second start while running changes nothing
    timer.stop();
    const int after = ticks;
    EXPECT_LT(after, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(ticks, after);
}
