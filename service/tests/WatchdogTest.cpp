// The watchdog program run for real: as a service in the foreground (as its unit starts it), and
// from the command line against a recording systemctl.
#include <sys/stat.h>

#include "service/tests/WatchdogFixture.h"

using Watchdog = WatchdogFixture;

TEST_F(Watchdog, ServiceRunKeepsOneServerRunning) {
    placeServer();
    const pid_t service = spawn({}, environment(true));
    const pid_t first = waitForServer();
    ASSERT_NE(first, 0) << "no server started";
    // The next ticks find it running and start no second one.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(processesIn(m_server), std::vector<pid_t>{first});
    // The server was started in its own folder, with nothing on its standard streams.
    std::error_code ec;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(first) + "/cwd", ec), m_dir);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(first) + "/fd/0", ec), "/dev/null");

    // A server that dies is started again at a later tick.
    kill(first, SIGKILL);
    const pid_t second = waitForServer(first);
    EXPECT_NE(second, 0) << "server not restarted";

    // A second service run leaves at once and writes nothing.
    const std::string before = serviceLog();
    EXPECT_EQ(run({}, environment(true)), 0);
    EXPECT_EQ(serviceLog(), before);

    // systemd's stop: the control request is logged and the service ends with 0.
    kill(service, SIGTERM);
    EXPECT_EQ(waitExit(service), 0);
    const std::string log = serviceLog();
    EXPECT_EQ(log.rfind(gbk("启动1\n"), 0), 0u) << log;
    EXPECT_NE(log.find(gbk("收到服务消息：1\n服务停止\n")), std::string::npos);
    EXPECT_EQ(log.find(gbk("程序不是以服务方式启动")), std::string::npos);
}

// SIGTERM comes for a stop of the service and at shutdown alike: the system manager's state
// tells them apart, also for a user's service (whose own manager runs on).
TEST_F(Watchdog, StopAndShutdownAreToldApart) {
    placeServer();
    struct Case {
        const char* what;
        const char* systemState;
        const char* userState;
        bool asUser;
        int control;
    } const cases[] = {
        {"running", "running", "running", false, 1},
        {"degraded", "degraded", "running", false, 1},
        {"shutting down", "stopping", "running", false, 5},
        {"a user's service at shutdown", "stopping", "running", true, 5},
        {"a user's service at logout", "running", "stopping", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string userSkip = c.asUser ? cannotSwitchUser() : "";
        if (!userSkip.empty()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << userSkip << "\n";
            continue;
        }
        auto env = c.asUser ? userEnvironment(true) : environment(true);
        // Here the user may write Service.log beside the program.
        if (c.asUser) {
            ASSERT_EQ(chown(m_dir.c_str(), kUser, kGroup), 0);
        }
        env["FAKE_SYSTEMCTL_SYSTEM_STATE"] = c.systemState;
        env["FAKE_SYSTEMCTL_USER_STATE"] = c.userState;
        const pid_t service = spawn({}, env, {c.asUser, {}, {}});
        // The server is there once the service main has run, and with it the control handler.
        const pid_t server = waitForServer();
        ASSERT_NE(server, 0);
        kill(service, SIGTERM);
        EXPECT_EQ(waitExit(service), 0);
        EXPECT_NE(file(c.asUser ? fs::path(env["FAKE_SYSTEMCTL_LOG"]) : m_calls).find("is-system-running\n"),
                  std::string::npos);
        const std::string entries = serviceLog();
        EXPECT_NE(entries.find(gbk("收到服务消息：" + std::to_string(c.control) + "\n服务停止\n")), std::string::npos)
            << entries;
        platform::Process::terminate(server, 2000);
        fs::remove(m_dir / "Service.log");
    }
}

TEST_F(Watchdog, ServerNamedInAnyCaseIsFound) {
    std::string upperName = m_server;
    for (char& ch : upperName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const fs::path upper = placeServer(upperName);
    int error = 0;
    const pid_t running = platform::Process::startDetached(upper.string(), {}, &error);
    ASSERT_NE(running, 0) << error;
    m_children.push_back(running);
    placeServer();
    const pid_t service = spawn({}, environment(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    EXPECT_TRUE(processesIn(m_server).empty());
    kill(service, SIGTERM);
    EXPECT_EQ(waitExit(service), 0);
}

// A server that cannot be started is logged with its errno, and tried again at the next tick.
TEST_F(Watchdog, FailedStartIsLoggedAndRetried) {
    const pid_t service = spawn({}, environment(true));
    const std::string entry = gbk("启动" + m_server + "失败，错误码为：2\n");
    std::string log;
    for (int i = 0; i < 500; ++i) {
        log = serviceLog();
        size_t first = log.find(entry);
        if (first != std::string::npos && log.find(entry, first + 1) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const size_t first = log.find(entry);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(entry, first + 1), std::string::npos);
    // Once the server is there, the next tick starts it.
    placeServer();
    EXPECT_NE(waitForServer(), 0);
    kill(service, SIGTERM);
    EXPECT_EQ(waitExit(service), 0);
}

// Service.log after each command-line path, byte for byte, with the exit code and the
// systemctl calls made.
TEST_F(Watchdog, CommandLinePaths) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool unitThere;
        std::map<std::string, std::string> env;  // over the fixture's environment
        int exitCode;
        std::string log;    // after the two start entries
        std::string calls;  // systemctl words, one call a line
    };
    const std::string unitDirNot = "/proc/no such folder";
    const Case cases[] = {
        {"no argument", {}, false, {}, 0, "", ""},
        {"install", {"y"}, false, {}, 0, "安装服务成功\n",
         "--version\ncat qvPrinterService.service\ndaemon-reload\nenable qvPrinterService.service\n"
         "start qvPrinterService.service\n"},
        {"install, any word beginning with y", {"yes please"}, false, {}, 0, "安装服务成功\n", ""},
        {"install over an existing service", {"y"}, true, {}, 1, "服务已经存在\n安装服务失败\n",
         "--version\ncat qvPrinterService.service\n"},
        {"no service manager", {"y"}, false, {{"QV_SYSTEMCTL", "/no/such/systemctl"}}, 1,
         "OpenSCManager失败，错误码为：2\n安装服务失败\n", ""},
        {"unit cannot be written", {"y"}, false, {{"QV_SYSTEMD_UNIT_DIR", unitDirNot}}, 1,
         "CreateService失败，错误码为2\n安装服务失败\n", ""},
        {"start refused", {"y"}, false, {{"FAKE_SYSTEMCTL_FAIL", "start=5"}}, 1,
         "服务安装成功，但是启动服务失败，错误码为：5\n安装服务失败\n", ""},
        {"uninstall without a service", {"n"}, false, {}, 0, "", "--version\ncat qvPrinterService.service\n"},
        {"uninstall", {"n"}, true, {}, 0, "",
         "--version\ncat qvPrinterService.service\nstop qvPrinterService.service\n"
         "disable qvPrinterService.service\ndaemon-reload\n"},
        {"uninstall, removal fails", {"n"}, true, {{"FAKE_SYSTEMCTL_FAIL", "daemon-reload=4"}}, 0,
         "Service could not be deleted:4\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_units);
        fs::remove(m_dir / "Service.log");
        fs::remove(m_calls);
        fs::create_directories(m_units);
        if (c.unitThere) std::ofstream(m_units / "qvPrinterService.service") << "[Service]\nExecStart=/bin/true\n";
        auto env = environment();
        env["FAKE_SYSTEMCTL_NOLAUNCH"] = "1";  // the service's own entries would mix with the ones checked
        for (const auto& [k, v] : c.env) env[k] = v;
        EXPECT_EQ(run(c.args, env), c.exitCode);
        const std::string count = std::to_string(c.args.size() + 1);
        EXPECT_EQ(serviceLog(), gbk("启动" + count + "\n程序不是以服务方式启动" + count + "\n" + c.log));
        if (!c.calls.empty()) {
            EXPECT_EQ(calls(), c.calls);
        }
    }
}

// Install starts the service through the manager, whose watcher starts the server. A stop ends
// the watcher only: the server keeps running, and a start finds it and starts no second one.
// Uninstall ends the server and the service and removes the unit.
TEST_F(Watchdog, InstallRunsTheServiceStopKeepsTheServerUninstallEndsBoth) {
    // The program path holds a blank: the unit must quote it.
    placeServer();
    ASSERT_EQ(run({"y"}, environment()), 0);
    const fs::path unit = m_units / "qvPrinterService.service";
    const std::string text = file(unit);
    for (const std::string& line : {"ExecStart=\"" + m_program.string() + "\"\n",
                                   std::string("Environment=QV_STARTED_BY_SERVICE_MANAGER=1\n"),
                                   // The watcher's lines every 2 seconds stay out of the journal;
                                   // errors still reach it.
                                   std::string("StandardOutput=null\n"), std::string("StandardError=journal\n"),
                                   // A stop ends the watcher, not the server it started.
                                   std::string("KillMode=process\n"), std::string("WantedBy=")})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
    EXPECT_EQ(verifyUnit(unit, environment()), "");
    const pid_t server = waitForServer();
    ASSERT_NE(server, 0) << "the installed service started no server";

    const auto env = environment();
    EXPECT_EQ(systemctl({"stop", "qvPrinterService.service"}, env), 0);
    EXPECT_TRUE(processesIn("qvPrinterService").empty()) << "the watcher outlived the stop";
    EXPECT_TRUE(platform::Process::alive(server)) << "the stop ended the server";
    EXPECT_EQ(systemctl({"start", "qvPrinterService.service"}, env), 0);
    for (int i = 0; i < 200 && !fs::exists(m_dir / "Service.log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // a few ticks
    EXPECT_EQ(processesIn(m_server), std::vector<pid_t>{server});

    // A slow stop gives the watcher several ticks: stopped only after the server was ended, it
    // would start a new one.
    auto slowStop = env;
    slowStop["FAKE_SYSTEMCTL_DELAY"] = "stop=0.6";
    EXPECT_EQ(run({"n"}, slowStop), 0);
    EXPECT_FALSE(fs::exists(unit));
    // The uninstall's own calls, without the stopped service's question about the system.
    std::string made;
    std::istringstream lines(calls());
    for (std::string line; std::getline(lines, line);)
        if (line != "is-system-running") made += line + "\n";
    EXPECT_NE(made.find("stop qvPrinterService.service\ndisable qvPrinterService.service\ndaemon-reload\n"),
              std::string::npos)
        << made;
    // Nothing from the folder runs any more: no server the watcher started again before it ended.
    EXPECT_FALSE(platform::Process::alive(server));
    for (pid_t pid : processesIn()) EXPECT_FALSE(platform::Process::alive(pid)) << pid;
}
