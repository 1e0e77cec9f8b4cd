// The watchdog installed, stopped, started and removed against a real systemd user manager,
// run for the unprivileged user in a mount namespace of its own (where /run/systemd/system
// says that systemd runs) and in a control group handed to it. Where that cannot be set up,
// the test says why it skips; the recording systemctl covers the calls then.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "service/tests/WatchdogFixture.h"

namespace {

constexpr const char* kSystemd = "/lib/systemd/systemd";
constexpr const char* kSystemctl = "/usr/bin/systemctl";
constexpr const char* kUnshare = "/usr/bin/unshare";

// The control-group folders a user manager needs, by the layout of this machine's hierarchy:
// unified, or hybrid (the unified tree beside the named "systemd" one), or the named one alone.
std::vector<fs::path> cgroupFolders(const std::string& leaf) {
    const fs::path root = "/sys/fs/cgroup";
    if (fs::exists(root / "cgroup.controllers")) return {root / leaf};
    std::vector<fs::path> out;
    if (fs::exists(root / "unified" / "cgroup.controllers")) out.push_back(root / "unified" / leaf);
    if (fs::exists(root / "systemd" / "cgroup.procs")) out.push_back(root / "systemd" / leaf);
    return out;
}

}  // namespace

class UserManager : public WatchdogFixture {
protected:
    void TearDown() override {
        if (m_manager > 0) {
            kill(m_manager, SIGTERM);  // it stops its units and leaves
            if (waitExit(m_manager, 5000) < 0) {
                kill(m_manager, SIGKILL);
                waitExit(m_manager, 2000);
            }
        }
        // Whatever it left in its control group was started for this test.
        for (const auto& top : m_cgroups) {
            for (int round = 0; round < 50 && fs::exists(top); ++round) {
                std::vector<fs::path> folders;
                std::error_code ec;
                for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::end(it); it.increment(ec))
                    if (it->is_directory()) folders.push_back(it->path());
                folders.push_back(top);
                for (const auto& f : folders) {
                    std::ifstream procs(f / "cgroup.procs");
                    for (pid_t pid; procs >> pid;) kill(pid, SIGKILL);
                }
                // The deepest first: a control group is removed only once it is empty.
                std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
                    return a.string().size() > b.string().size();
                });
                for (const auto& f : folders) rmdir(f.c_str());
                if (fs::exists(top)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        WatchdogFixture::TearDown();
    }

    // Starts the user's manager; empty, or why it cannot run here.
    std::string startManager(const std::map<std::string, std::string>& env) {
        for (const char* tool : {kSystemd, kSystemctl, kUnshare})
            if (access(tool, X_OK) != 0) return std::string(tool) + " is missing";
        m_cgroups = cgroupFolders("qvwd-" + std::to_string(getpid()));
        if (m_cgroups.empty()) return "no control-group hierarchy to hand to a user manager";
        for (const auto& cg : m_cgroups) {
            if (mkdir(cg.c_str(), 0755) != 0)
                return "cannot make the control group " + cg.string() + ": " + std::strerror(errno);
            for (const auto& e : fs::directory_iterator(cg)) EXPECT_EQ(lchown(e.path().c_str(), kUser, kGroup), 0);
            EXPECT_EQ(chown(cg.c_str(), kUser, kGroup), 0);
        }
        // In its own mount namespace the manager sees /run/systemd/system (it runs only where
        // systemd is the system's manager); it moves into its control groups, then becomes the user.
        const std::string script =
            "mkdir -p /run/systemd && mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system || exit 97\n"
            "for g in \"$@\"; do echo $$ > \"$g/cgroup.procs\" || exit 98; done\n"
            "exec " + std::string(kSetpriv) + " --reuid=" + std::to_string(kUser) + " --regid=" +
            std::to_string(kGroup) + " --clear-groups -- " + kSystemd + " --user\n";
        std::vector<std::string> command{kUnshare, "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                         script, "sh"};
        for (const auto& cg : m_cgroups) command.push_back(cg.string());
        const fs::path said = m_dir / "manager.log";
        m_manager = spawnCommand(command, env, {false, said, said});
        std::erase(m_children, m_manager);  // ended in TearDown, before its control groups go
        for (int waited = 0; waited < 15000; waited += 50) {
            int status = 0;
            if (waitpid(m_manager, &status, WNOHANG) == m_manager) {
                m_manager = 0;
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return "the user manager cannot run here (exit status " + std::to_string(code) +
                       (code == 97 ? ", no mount namespace of its own" : code == 98 ? ", no control group" : "") +
                       "): " + file(said);
            }
            if (systemctl({"show-environment"}, env) == 0) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "the user manager did not answer within 15 s: " + file(said);
    }
    int systemctl(const std::vector<std::string>& words, const std::map<std::string, std::string>& env) {
        std::vector<std::string> command{kSystemctl, "--user"};
        command.insert(command.end(), words.begin(), words.end());
        const fs::path said = m_dir / "home" / "systemctl.out";
        return waitExit(spawnCommand(command, env, asUser(said, said)));
    }
    pid_t waitForWatchdog(int timeoutMs = 10000) const {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            const auto found = processesIn("qvPrinterService");
            if (found.size() == 1 && platform::Process::alive(found[0])) return found[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    pid_t m_manager = 0;
    std::vector<fs::path> m_cgroups;
};

// As a user unit runs it for a program that root put in place: the service runs, a stop ends
// the watchdog and leaves the server running, a start finds that server, uninstall ends both.
TEST_F(UserManager, StopLeavesTheServerRunningAndUninstallEndsIt) {
    if (const auto why = cannotSwitchUser(); !why.empty()) GTEST_SKIP() << why;
    placeServer();
    // The real manager and systemctl, the user's own folders; the units inherit the manager's
    // environment (the server's name, the short timer).
    auto env = userEnvironment();
    for (const char* name : {"QV_SYSTEMCTL", "QV_SYSTEMD_UNIT_DIR", "FAKE_SYSTEMCTL_LOG"}) env.erase(name);
    if (const auto why = startManager(env); !why.empty()) GTEST_SKIP() << why;

    const fs::path err = m_dir / "home" / "stderr";
    ASSERT_EQ(run({"y"}, env, asUser(err)), 0) << file(err);
    const fs::path unit = m_dir / "home" / ".config" / "systemd" / "user" / "qvPrinterService.service";
    EXPECT_TRUE(fs::exists(unit));
    const pid_t server = waitForServer();
    ASSERT_NE(server, 0) << "the service started no server";
    ASSERT_NE(waitForWatchdog(), 0);

    ASSERT_EQ(systemctl({"stop", "qvPrinterService.service"}, env), 0);
    EXPECT_TRUE(processesIn("qvPrinterService").empty()) << "the watchdog outlived the stop";
    EXPECT_TRUE(platform::Process::alive(server)) << "the stop ended the server";

    ASSERT_EQ(systemctl({"start", "qvPrinterService.service"}, env), 0);
    EXPECT_NE(waitForWatchdog(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // a few ticks
    EXPECT_EQ(processesIn(m_server), std::vector<pid_t>{server});

    EXPECT_EQ(run({"n"}, env, asUser(err)), 0) << file(err);
    EXPECT_FALSE(fs::exists(unit));
    for (pid_t pid : processesIn()) EXPECT_FALSE(platform::Process::alive(pid)) << pid;
}
