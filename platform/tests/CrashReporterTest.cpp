/*
 * Checks the form of a crash report's name, and that a process killed by a signal leaves exactly
 * one report in its current folder.
 */
#include "platform/CrashReporter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(CrashReporter, NameFollowsThePattern) {
    std::string n = platform::CrashReporter::reportName("RavuZozu_v1.0");
    // Only the length is compared, because the date and time part differs from run to run.
    ASSERT_EQ(n.size(), std::string("RavuZozu_v1.0-20261213-074630.dmp").size());
    EXPECT_EQ(n.rfind("RavuZozu_v1.0-", 0), 0u);
    EXPECT_EQ(n.substr(n.size() - 4), ".dmp");
}

TEST(CrashReporter, AFatalSignalLeavesAReportInTheWorkingFolder) {
    fs::path dir = fs::temp_directory_path() / ("qvcrash-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The crash happens in a child, so the test process survives to inspect the folder.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(3);
        platform::CrashReporter::install("TestDump");
        raise(SIGSEGV);
        // Reached only if raise returns; a normal exit, like the 3 above, fails the WIFSIGNALED
        // check.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    int reports = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        ++reports;
        EXPECT_EQ(e.path().filename().string().rfind("TestDump-", 0), 0u);
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_NE(ss.str().find("signal 11"), std::string::npos);
    }
    EXPECT_EQ(reports, 1);
    fs::remove_all(dir);
}
