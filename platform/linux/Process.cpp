#include "platform/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace platform {
namespace {

std::string baseName(std::string path) {
    // A program file replaced while it runs reads as "<path> (deleted)".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program file's name: the executable link, else the first command-line word (for
// processes of other users, whose link is not readable), else the kernel's short name.
std::string programName(const std::string& dir) {
    char link[4096];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), link, sizeof link - 1);
    if (n > 0) return baseName(std::string(link, static_cast<size_t>(n)));
    std::ifstream cmdline(dir + "/cmdline", std::ios::binary);
    std::string first;
    if (std::getline(cmdline, first, '\0') && !first.empty()) return baseName(first);
    std::ifstream comm(dir + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return 0;
    const auto close = text.rfind(')');  // the name in parentheses may hold blanks
    if (close == std::string::npos || close + 2 >= text.size()) return 0;
    return text[close + 2];
}

}  // namespace

std::vector<Process::Entry> Process::snapshot() {
    std::vector<Entry> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        // An ended process that its parent has not reaped yet runs no more.
        const char state = processState(static_cast<pid_t>(pid));
        if (state == 0 || state == 'Z' || state == 'X') continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        std::string name = programName(dir);
        if (!name.empty()) out.push_back({static_cast<pid_t>(pid), std::move(name)});
    }
    ::closedir(proc);
    return out;
}

bool Process::sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Process::alive(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    const char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

bool Process::terminate(pid_t pid, int graceMs, int* errorNumber) {
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) {
        if (errorNumber) *errorNumber = pid <= 0 ? ESRCH : errno;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (alive(pid)) {
        // A child of ours is reaped here, so it does not linger as a zombie.
        ::waitpid(pid, nullptr, WNOHANG);
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, WNOHANG);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t Process::self() { return ::getpid(); }

pid_t Process::startDetached(const std::string& path, const std::vector<std::string>& args, int* errorNumber) {
    auto fail = [&](int err) {
        if (errorNumber) *errorNumber = err;
        return pid_t{0};
    };
    if (path.empty() || path[0] != '/') return fail(EINVAL);
    // The grandchild reports its pid, or the errno of a failed step, through this pipe; a
    // successful exec closes it without a word.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(errno);
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir = path.substr(0, path.rfind('/') + 1);

    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return fail(err);
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        auto die = [&](int err) {
            const int msg[2] = {0, err};
            (void)!::write(report[1], msg, sizeof msg);
            ::_exit(127);
        };
        if (::setsid() < 0) die(errno);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) die(errno);
        if (grandchild > 0) ::_exit(0);  // the program is not our child: nobody has to reap it
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull < 0) die(errno);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (devNull > 2) ::close(devNull);
        if (::chdir(dir.c_str()) != 0) die(errno);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int hello[2] = {static_cast<int>(::getpid()), 0};
        (void)!::write(report[1], hello, sizeof hello);
        ::execv(path.c_str(), argv.data());
        die(errno);
    }
    ::close(report[1]);
    ::waitpid(child, nullptr, 0);
    int msg[2] = {0, 0}, failed[2] = {0, 0};
    ssize_t got = ::read(report[0], msg, sizeof msg);
    pid_t started = 0;
    int err = 0;
    if (got == static_cast<ssize_t>(sizeof msg) && msg[0] > 0) {
        started = msg[0];
        // A second message comes only when the exec failed.
        if (::read(report[0], failed, sizeof failed) == static_cast<ssize_t>(sizeof failed)) {
            started = 0;
            err = failed[1];
        }
    } else {
        err = got == static_cast<ssize_t>(sizeof msg) ? msg[1] : EIO;
    }
    ::close(report[0]);
    if (!started) return fail(err ? err : EIO);
    return started;
}

}  // namespace platform
