// The watchdog run by an unprivileged user from a folder that user cannot write, as a user unit
// runs a program installed by root.
#include <sys/stat.h>

#include "service/tests/WatchdogFixture.h"

using UserRun = WatchdogFixture;

// The single-instance lock lives in the user's runtime folder; a lock that cannot be taken is
// told on standard error with a failing exit, never taken for a copy that runs already.
TEST_F(UserRun, LockThatCannotBeTakenIsAnErrorNotASecondCopy) {
    if (const auto why = cannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
    auto env = userEnvironment(true);
    placeServer();
    const fs::path rootOwned = m_dir / "root run";
    fs::create_directory(rootOwned);
    const fs::path err = m_dir / "home" / "stderr";
    struct Case {
        const char* what;
        const char* runtimeDir;  // null: not set
        std::string said;        // on standard error
    };
    const Case cases[] = {
        {"no runtime folder", nullptr, "qvPrinterService: no runtime folder for the single-instance lock (XDG_RUNTIME_DIR is not set)\n"},
        {"runtime folder not writable", rootOwned.c_str(),
         "qvPrinterService: cannot take the single-instance lock " + (rootOwned / "qvPrinterService.lock").string() +
             ": Permission denied\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto caseEnv = env;
        if (c.runtimeDir)
            caseEnv["XDG_RUNTIME_DIR"] = c.runtimeDir;
        else
            caseEnv.erase("XDG_RUNTIME_DIR");
        EXPECT_EQ(run({}, caseEnv, asUser(err)), 1);
        EXPECT_EQ(file(err), c.said);
        EXPECT_TRUE(processesIn(m_server).empty()) << "a server was started without the lock";
    }

    // With its runtime folder the service runs and keeps the server; its log beside the program
    // cannot be written, which it says once.
    const pid_t service = spawn({}, env, asUser(err));
    ASSERT_NE(waitForServer(), 0) << file(err);
    EXPECT_TRUE(fs::exists(m_dir / "home" / "run" / "qvPrinterService.lock"));
    EXPECT_FALSE(fs::exists(m_dir / "Service.log"));
    // Only the lock held by the running copy means "already running": a quiet exit with 0.
    const fs::path secondErr = m_dir / "home" / "stderr2";
    EXPECT_EQ(run({}, env, asUser(secondErr)), 0);
    EXPECT_EQ(file(secondErr), "");
    kill(service, SIGTERM);
    EXPECT_EQ(waitExit(service), 0);
    EXPECT_EQ(file(err), "qvPrinterService: cannot open " + (m_dir / "Service.log").string() +
                             " (Permission denied): its entries are not kept\n");
}

// A user's install writes a user unit, which runs only while that user is logged in: the install
// says in one line how to keep it running. Root's system unit starts at boot and needs no word.
TEST_F(UserRun, UserInstallTellsHowToKeepTheServiceRunning) {
    if (const auto why = cannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
    const fs::path out = m_dir / "stdout";
    auto rootEnv = environment();
    rootEnv["FAKE_SYSTEMCTL_NOLAUNCH"] = "1";
    ASSERT_EQ(run({"y"}, rootEnv, {false, out, {}}), 0);
    EXPECT_EQ(file(out), "");
    EXPECT_NE(file(m_units / "qvPrinterService.service").find("WantedBy=multi-user.target\n"), std::string::npos);

    auto env = userEnvironment();
    env["FAKE_SYSTEMCTL_NOLAUNCH"] = "1";
    const fs::path userOut = m_dir / "home" / "stdout";
    ASSERT_EQ(run({"y"}, env, asUser(m_dir / "home" / "stderr", userOut)), 0);
    EXPECT_EQ(file(userOut),
              "qvPrinterService runs only while user nobody is logged in; to keep it running after logout "
              "and start it at boot, run: loginctl enable-linger nobody\n");
    const fs::path unit = m_dir / "home" / "units" / "qvPrinterService.service";
    EXPECT_NE(file(unit).find("WantedBy=default.target\n"), std::string::npos);
    EXPECT_EQ(verifyUnit(unit, env, true), "");
}
