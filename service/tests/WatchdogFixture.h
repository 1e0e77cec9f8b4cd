#pragma once
// The watchdog program copied with a stand-in print server into a temporary folder whose path
// holds a blank, and run there as a child process with a chosen environment, as root or as an
// unprivileged user.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

// How a child runs: as the unprivileged user or not, its standard output and error into files
// (else standard output is dropped and standard error is the test's own).
struct ChildRun {
    bool asUser = false;
    fs::path out;
    fs::path err;
};

class WatchdogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv watchdog XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_program = m_dir / "qvPrinterService";
        fs::copy_file(fs::path(std::getenv("QV_BIN_DIR")) / "qvPrinterService", m_program);
        m_units = m_dir / "units";
        m_calls = m_dir / "systemctl.log";
        // A copy, so that a user who cannot read the source tree can still run it.
        m_systemctl = m_dir / "fake-systemctl.py";
        fs::copy_file(FAKE_SYSTEMCTL, m_systemctl);
        // A server name of this test's own, so that no real server on the machine is met.
        m_server = "qvPrinterT" + std::to_string(getpid());
    }
    void TearDown() override {
        for (pid_t pid : m_children) platform::Process::terminate(pid, 2000);
        for (pid_t pid : processesIn()) platform::Process::terminate(pid, 2000);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The stand-in server as <name> in the program's folder.
    fs::path placeServer(std::string name = "") {
        const fs::path to = m_dir / (name.empty() ? m_server : name);
        fs::copy_file(FAKE_SERVER, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // The environment of a run: the recording systemctl and the unit folder, a short timer.
    std::map<std::string, std::string> environment(bool asService = false) const {
        std::map<std::string, std::string> env = {
            {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"},
            {"QV_SYSTEMCTL", m_systemctl.string()},
            {"QV_SYSTEMD_UNIT_DIR", m_units.string()},
            {"FAKE_SYSTEMCTL_LOG", m_calls.string()},
            {"QV_TIME_SCALE", "0.1"},
            {"HOME", m_dir.string()},
            {"QV_WATCHDOG_SERVER", m_server},
            // The lock of a service run in the test's folder, never the machine's one in /run.
            {"QV_RUNTIME_DIR", m_dir.string()},
        };
        if (asService) env["QV_STARTED_BY_SERVICE_MANAGER"] = "1";
        return env;
    }

    // The unprivileged user of the runs that need one (nobody: every Debian system has it).
    static constexpr uid_t kUser = 65534;
    static constexpr gid_t kGroup = 65534;
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";
    // Why runs cannot switch to the unprivileged user here; empty when they can.
    static std::string cannotSwitchUser() {
        if (geteuid() != 0) return "switching to an unprivileged user needs root (CI runs as root)";
        if (access(kSetpriv, X_OK) != 0) return "setpriv is missing (util-linux)";
        if (!getpwuid(kUser)) return "there is no user " + std::to_string(kUser);
        return "";
    }
    // The user's own folders under the (root-owned) test folder, which becomes readable to it:
    // a home with a unit folder, a runtime folder. Environment of a run as that user.
    std::map<std::string, std::string> userEnvironment(bool asService = false) {
        fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const fs::path home = m_dir / "home";
        for (const fs::path& d : {home, home / "run", home / "units"}) {
            fs::create_directories(d);
            EXPECT_EQ(chown(d.c_str(), kUser, kGroup), 0);
        }
        fs::permissions(home / "run", fs::perms::owner_all);
        auto env = environment(asService);
        env.erase("QV_RUNTIME_DIR");
        env["HOME"] = home.string();
        env["XDG_RUNTIME_DIR"] = (home / "run").string();
        env["QV_SYSTEMD_UNIT_DIR"] = (home / "units").string();
        env["FAKE_SYSTEMCTL_LOG"] = (home / "systemctl.log").string();
        return env;
    }

    using How = ChildRun;
    // A run as the unprivileged user, its standard error (and output) into files.
    static How asUser(const fs::path& err, const fs::path& out = {}) { return {true, out, err}; }
    pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const How& how = {}) {
        std::vector<std::string> command{m_program.string()};
        command.insert(command.end(), args.begin(), args.end());
        return spawnCommand(command, env, how);
    }
    // Any program (by its full path) with its arguments.
    pid_t spawnCommand(const std::vector<std::string>& command, const std::map<std::string, std::string>& env,
                       const How& how = {}) {
        std::vector<std::string> argvText;
        if (how.asUser)
            argvText = {kSetpriv, "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kGroup),
                        "--clear-groups", "--"};
        argvText.insert(argvText.end(), command.begin(), command.end());
        std::vector<char*> argv;
        for (auto& a : argvText) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, how.out.empty() ? "/dev/null" : how.out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!how.err.empty() && how.err == how.out)
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        else if (!how.err.empty())
            posix_spawn_file_actions_addopen(&actions, 2, how.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        m_children.push_back(pid);
        return pid;
    }
    // Exit code of a child, or -1 when it did not end within timeoutMs.
    int waitExit(pid_t pid, int timeoutMs = 120000) {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_children, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    int run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const How& how = {}) {
        return waitExit(spawn(args, env, how));
    }
    // systemd's own check of a unit file (as the user, of a user's unit); what it said, which is
    // nothing for a sound unit (it ignores a bad setting with a warning and exit status 0).
    std::string verifyUnit(const fs::path& unit, const std::map<std::string, std::string>& env, bool asUser = false) {
        const char* analyze = "/usr/bin/systemd-analyze";
        if (access(analyze, X_OK) != 0) return "systemd-analyze is missing: scripts/install-deps installs systemd";
        std::vector<std::string> command{analyze};
        if (asUser) command.push_back("--user");
        command.insert(command.end(), {"verify", unit.string()});
        const fs::path said = (asUser ? m_dir / "home" : m_dir) / "verify.out";
        const int status = waitExit(spawnCommand(command, env, {asUser, said, said}));
        const std::string text = file(said);
        return status == 0 ? text : "exit status " + std::to_string(status) + ": " + text;
    }

    // The recording systemctl, called as the service manager would be by hand.
    int systemctl(const std::vector<std::string>& words, const std::map<std::string, std::string>& env) {
        std::vector<std::string> command{m_systemctl.string()};
        command.insert(command.end(), words.begin(), words.end());
        return waitExit(spawnCommand(command, env));
    }
    // Processes whose program file lies in the test folder.
    std::vector<pid_t> processesIn(const std::string& name = "") const {
        std::vector<pid_t> out;
        for (const auto& p : platform::Process::snapshot()) {
            std::error_code ec;
            const fs::path exe = fs::read_symlink("/proc/" + std::to_string(p.pid) + "/exe", ec);
            if (ec || exe.parent_path() != m_dir) continue;
            if (!name.empty() && exe.filename() != name) continue;
            out.push_back(p.pid);
        }
        return out;
    }
    // Waits until exactly one server from the folder runs (not `other`); its pid, or 0.
    pid_t waitForServer(pid_t other = 0, int timeoutMs = 10000) const {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            const auto found = processesIn(m_server);
            if (found.size() == 1 && found[0] != other && platform::Process::alive(found[0])) return found[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    std::string file(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string serviceLog() const { return file(m_dir / "Service.log"); }
    // Service.log lines are GBK: the expected UTF-8 text converted the same way.
    static std::string gbk(const std::string& utf8) { return platform::TextCodec::utf8ToGbk(utf8).value(); }
    std::string calls() const { return file(m_calls); }

    fs::path m_dir, m_program, m_units, m_calls, m_systemctl;
    std::string m_server;
    std::vector<pid_t> m_children;
};
