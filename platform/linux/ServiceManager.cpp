#include "platform/ServiceManager.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace platform {
namespace {

bool asRoot() { return ::geteuid() == 0; }

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string unitFile(const std::string& name) { return ServiceManager::unitDir() + "/" + name + ".service"; }

// Which manager a call goes to.
enum class Scope { units, system };

// Runs systemctl with the given words: for the manager of this program's units (--user for a
// user's) or for the system manager. Standard error is discarded, standard output too unless
// output is given (then its first bytes are kept there). spawned is false when systemctl could
// not be started at all (error: errno).
ServiceManager::Result run(std::vector<std::string> words, Scope scope = Scope::units, std::string* output = nullptr,
                           bool* spawned = nullptr) {
    constexpr size_t kOutputLimit = 4096;
    if (spawned) *spawned = false;
    std::vector<std::string> argvText{ServiceManager::systemctl()};
    if (scope == Scope::units && !asRoot()) argvText.push_back("--user");
    argvText.insert(argvText.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : argvText) argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) return {false, errno};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(pipeFds[1]);
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Read to the end, so that systemctl never blocks on a full pipe; keep a bounded part.
            output->append(buf, std::min(static_cast<size_t>(n), kOutputLimit - output->size()));
        }
        ::close(pipeFds[0]);
    }
    if (err != 0) return {false, err};
    if (spawned) *spawned = true;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {false, errno};
    }
    if (WIFEXITED(status)) return {WEXITSTATUS(status) == 0, WEXITSTATUS(status)};
    return {false, 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

std::string quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';  // specifiers
        if (c == '$') out += '$';  // variables
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool ServiceManager::startedByManager() {
    const char* v = std::getenv(kMarker);
    return v && *v;
}

std::string ServiceManager::unitDir() {
    if (asRoot()) return envOr("QV_SYSTEMD_UNIT_DIR", "/etc/systemd/system");
    const std::string config = envOr("XDG_CONFIG_HOME", envOr("HOME", "/tmp") + "/.config");
    return envOr("QV_SYSTEMD_UNIT_DIR", config + "/systemd/user");
}

std::string ServiceManager::systemctl() { return envOr("QV_SYSTEMCTL", "systemctl"); }

ServiceManager::Result ServiceManager::available() {
    bool spawned = false;
    const Result r = run({"--version"}, Scope::units, nullptr, &spawned);
    // Only a systemctl that cannot be started at all means "no manager".
    return spawned ? Result{} : r;
}

std::string ServiceManager::userUnitNote(const std::string& name) {
    if (asRoot()) return "";
    const passwd* user = ::getpwuid(::geteuid());
    const std::string userName = user && user->pw_name ? user->pw_name : std::to_string(::geteuid());
    return name + " runs only while user " + userName + " is logged in; to keep it running after logout and start "
           "it at boot, run: loginctl enable-linger " + userName;
}

bool ServiceManager::systemStopping() {
    // Asked of the system manager also for a user's unit: its own manager stops at logout too,
    // which is no shutdown. The state is printed whatever the exit status.
    std::string state;
    run({"is-system-running"}, Scope::system, &state);
    while (!state.empty() && std::isspace(static_cast<unsigned char>(state.back()))) state.pop_back();
    return state == "stopping";
}

bool ServiceManager::exists(const std::string& name) { return run({"cat", name + ".service"}).ok; }

std::string ServiceManager::unitText(const std::string& description, const std::string& programPath) {
    return "[Unit]\n"
           "Description=" + description + "\n"
           "\n"
           "[Service]\n"
           "Type=simple\n"
           "ExecStart=" + quoted(programPath) + "\n"
           "Environment=" + std::string(kMarker) + "=1\n"
           // What the program writes to its console is for no one to see; errors go to the journal.
           "StandardOutput=null\n"
           "StandardError=journal\n"
           // A stop ends the service's own process only: the programs it started keep running.
           "KillMode=process\n"
           "\n"
           "[Install]\n"
           "WantedBy=" + std::string(asRoot() ? "multi-user.target" : "default.target") + "\n";
}

ServiceManager::Result ServiceManager::create(const std::string& name, const std::string& description,
                                              const std::string& programPath) {
    if (programPath.find_first_of("\r\n") != std::string::npos || description.find_first_of("\r\n") != std::string::npos)
        return {false, EINVAL};
    const std::string dir = unitDir();
    for (size_t at = 1; at != std::string::npos; at = dir.find('/', at + 1))
        ::mkdir(dir.substr(0, at).c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    const std::string path = unitFile(name);
    {
        std::ofstream out(path, std::ios::trunc);
        if (!out) return {false, errno ? errno : EIO};
        out << unitText(description, programPath);
        out.flush();
        if (!out) return {false, errno ? errno : EIO};
    }
    Result r = run({"daemon-reload"});
    if (!r.ok) return r;
    return run({"enable", name + ".service"});
}

ServiceManager::Result ServiceManager::start(const std::string& name) { return run({"start", name + ".service"}); }

ServiceManager::Result ServiceManager::stop(const std::string& name) { return run({"stop", name + ".service"}); }

ServiceManager::Result ServiceManager::remove(const std::string& name) {
    // A unit that cannot be disabled (not enabled, say) is still removed.
    run({"disable", name + ".service"});
    if (::unlink(unitFile(name).c_str()) != 0 && errno != ENOENT) return {false, errno};
    return run({"daemon-reload"});
}

}  // namespace platform
