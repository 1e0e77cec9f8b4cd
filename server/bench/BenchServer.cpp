/*
 * Runs the print server's program as a child process, so that its CPU time can be measured from
 * outside by pid. Each instance works in its own temporary directory, on a loopback port chosen
 * before the fork and passed through the environment. Destruction interrupts the child and waits
 * for it, then deletes the directory.
 */
#include "BenchServer.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Without QV_BIN_DIR, /build/bench/tool gives /build/bin.
fs::path binDir() {
    if (const char* d = std::getenv("QV_BIN_DIR")) return d;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

}  // namespace

// Binding to port 0 lets the kernel choose; getsockname tells which port it was.
int BenchServer::freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

double BenchServer::processCpuMs(pid_t pid) {
    // The process's CPU clock counts in nanoseconds, threads that have ended included; /proc's
    // figures come in clock ticks (10 ms), too coarse for a few milliseconds a page.
    clockid_t clock{};
    timespec t{};
    if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &t) == 0)
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name, in parentheses, may itself hold spaces or ')': fields are counted from
    // the last one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double ticks = 0;
    // The first field read is number 3; at 100 ticks a second, 25 ticks give 250 ms.
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);  // utime, stime
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

BenchServer::BenchServer(const std::vector<std::pair<std::string, std::string>>& env) {
    char templ[] = "/tmp/qvbench.XXXXXX";
    m_dir = ::mkdtemp(templ);
    m_port = freePort();
    fs::create_directories(m_dir / "bin");
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setenv("QV_PORT", std::to_string(m_port).c_str(), 1);
        ::setenv("QV_REGISTRY_DIR", (m_dir / "registry").c_str(), 1);
        ::setenv("QV_PORT_MAP", (m_dir / "ports").c_str(), 1);
        // Set last, so a caller's value replaces a default.
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        if (::chdir((m_dir / "bin").c_str()) != 0) ::_exit(127);
        const std::string program = (binDir() / "qvPrinter").string();
        std::freopen("/dev/null", "w", stdout);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

BenchServer::~BenchServer() {
    // After a failed fork m_pid is -1, which kill() would take as every process.
    if (m_pid > 0) {
        ::kill(m_pid, SIGINT);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}
