/*
 * Runs a private cupsd in a temporary folder and collects what its queues print. start() opens one
 * loopback listener per queue, writes the configuration that points each queue at its listener,
 * starts the thread that runs listen(), and launches the daemon. That thread gathers each
 * connection's bytes into m_jobs, while the waiting methods sleep on m_changed; m_mutex guards the
 * jobs, the keep-open flags and the open counts. A pipe wakes the thread for commands, and stop()
 * takes everything down in the reverse order of dependence.
 */
#include "tools/cupsFixture/CupsFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace qvtest {

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsDaemonDir = "/usr/lib/cups/daemon";
constexpr int kStartDeadlineMs = 30000;

std::string backendPath() {
    const char* bin = std::getenv("QV_BIN_DIR");
    return std::string(bin ? bin : ".") + "/qvSocketBackend";
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// A successful connect shows that cupsd is listening; the connection is closed at once, without a
// request.
bool socketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

CupsFixture::~CupsFixture() { stop(); }

// An empty string means the fixture can run; start() uses the same check, so a test can ask first
// and skip with the reason.
std::string CupsFixture::unavailableReason() {
    if (::geteuid() != 0) return "the cupsd fixture needs root: cupsd runs as root with a private configuration";
    if (::access(kCupsd, X_OK) != 0) return "cupsd is not installed (scripts/install-deps installs cups-daemon)";
    if (::access(kCupsDaemonDir, X_OK) != 0) return "the CUPS helper programs are missing (cups-daemon)";
    if (::access(backendPath().c_str(), X_OK) != 0) return "qvSocketBackend is not built beside the tests";
    return {};
}

// On failure m_error holds the reason and the result is false; the folder made so far stays until
// stop() or the destructor.
bool CupsFixture::start(const std::vector<Queue>& queues) {
    m_error = unavailableReason();
    if (!m_error.empty()) return false;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qvcups.XXXXXX";
    if (!::mkdtemp(tmpl)) return (m_error = "cannot make a folder for cupsd"), false;
    // mkdtemp gives the folder mode 0700; it is widened to 0755 because cupsd runs helper programs
    // as another user, who must be able to pass through.
    m_dir = tmpl;
    ::chmod(m_dir.c_str(), 0755);
    // Parents stand before their children, and each folder gets its mode set explicitly, since the
    // umask may narrow the one it was created with.
    for (const char* sub : {"root", "spool", "cache", "state", "log", "tmp", "bin", "bin/backend", "bin/filter"}) {
        fs::create_directories(m_dir + "/" + sub);
        ::chmod((m_dir + "/" + sub).c_str(), 0755);
    }
    // Private ServerBin: the system's helper programs, and our socket backend. A backend that
    // only its owner may run is run as root by cupsd.
    fs::create_directory_symlink(kCupsDaemonDir, m_dir + "/bin/daemon");
    std::error_code ec;
    fs::copy_file(backendPath(), m_dir + "/bin/backend/socket", ec);
    if (ec) return (m_error = "cannot copy the socket backend: " + ec.message()), false;
    ::chmod((m_dir + "/bin/backend/socket").c_str(), 0700);

    if (::pipe2(m_wake, O_CLOEXEC) != 0) return (m_error = "pipe failed"), false;
    std::ostringstream printers;
    for (const Queue& q : queues) {
        Listener l;
        l.queue = q.name;
        l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one; getsockname below reads it back for
        // the queue's DeviceURI.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (l.fd < 0 || ::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(l.fd, 16) != 0 || ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return (m_error = "cannot open a loopback listener"), false;
        l.port = ntohs(addr.sin_port);
        m_listeners.push_back(l);
        printers << "<Printer " << q.name << ">\nInfo " << q.name << "\nDeviceURI socket://127.0.0.1:" << l.port
                 << "\nState Idle\nAccepting Yes\nShared No\n";
        // A negative kind, a dpi of 0 or an empty media leaves the option out, so the queue has no
        // default for it.
        if (q.kind >= 0) printers << "Option tolvprint-kind " << q.kind << "\n";
        if (q.dpi > 0) printers << "Option printer-resolution " << q.dpi << "dpi\n";
        if (!q.media.empty()) printers << "Option media " << q.media << "\n";
        printers << "</Printer>\n";
    }
    m_socket = m_dir + "/cups.sock";
    const std::string files = "ServerRoot " + m_dir + "/root\nServerBin " + m_dir + "/bin\nRequestRoot " + m_dir +
                              "/spool\nCacheDir " + m_dir + "/cache\nStateDir " + m_dir + "/state\nTempDir " + m_dir +
                              "/tmp\nErrorLog " + m_dir + "/log/error_log\nAccessLog " + m_dir +
                              "/log/access_log\nPageLog " + m_dir +
                              "/log/page_log\nDataDir /usr/share/cups\nSystemGroup root\nFileDevice No\n";
    if (!writeFile(m_dir + "/root/cups-files.conf", files) ||
        !writeFile(m_dir + "/root/cupsd.conf", daemonConf(false)) ||
        !writeFile(m_dir + "/root/printers.conf", printers.str()))
        return (m_error = "cannot write the cupsd configuration"), false;
    // Started only when m_listeners is complete, because the thread reads it without a lock, and
    // before cupsd, so that the first job already finds a reader.
    m_thread = std::thread([this] { listen(); });
    return launch();
}

// Starts cupsd on the written configuration and waits until it answers.
bool CupsFixture::launch() {
    const std::string confPath = m_dir + "/root/cupsd.conf";
    const std::string filesPath = m_dir + "/root/cups-files.conf";
    const std::string outPath = m_dir + "/log/cupsd.out";
    // The child gets its own process group, so Ctrl+C in the terminal is not delivered to cupsd.
    // If the exec fails it exits with 127, which the waiting loop below reports as an exit at
    // start.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // What cupsd prints before its own log is open goes to this file, which logTail() reads.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::setpgid(0, 0);
        ::execl(kCupsd, "cupsd", "-f", "-c", confPath.c_str(), "-s", filesPath.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return (m_error = "fork failed"), false;
    m_pid = pid;
    ::setenv("CUPS_SERVER", m_socket.c_str(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartDeadlineMs);
    while (!socketAnswers(m_socket)) {
        int status = 0;
        // Looks for an early exit on each round, so a refused configuration is reported at once
        // and not after the 30 seconds. The pid is then reaped and must be forgotten, or
        // stopDaemon() could signal a process that has since been given the same number.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return (m_error = "cupsd exited at start: " + logTail()), false;
        }
        // m_pid is kept here, since the daemon still runs and stopDaemon() has to end it.
        if (std::chrono::steady_clock::now() > deadline) return (m_error = "cupsd did not answer: " + logTail()), false;
        ::usleep(10000);
    }
    return true;
}

std::string CupsFixture::daemonConf(bool refuseQueueChanges) const {
    // Nobody may change a queue: what a user without administrator rights meets.
    const std::string refuse =
        refuseQueueChanges
            ? "  <Limit CUPS-Add-Modify-Printer>\n    AuthType Default\n    Require user qv-nobody\n  </Limit>\n"
            : "";
    // Only the refuse block differs between the two forms. A job that fails is aborted, which
    // keeps the queue itself running for the next one.
    return "LogLevel info\nListen " + m_socket +
           "\nBrowsing No\nDefaultAuthType None\nWebInterface No\nErrorPolicy abort-job\n"
           "JobRetryLimit 0\nPreserveJobHistory Yes\nPreserveJobFiles No\nDirtyCleanInterval 0\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n" +
           refuse + "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
}

// Takes effect through a restart with a rewritten cupsd.conf; the folder, the listeners and the
// jobs collected so far remain.
bool CupsFixture::refuseQueueChanges(bool refuse) {
    if (m_dir.empty()) return (m_error = "cupsd was not started"), false;
    stopDaemon();
    if (!writeFile(m_dir + "/root/cupsd.conf", daemonConf(refuse)))
        return (m_error = "cannot write the cupsd configuration"), false;
    return launch();
}

// The listeners keep their ports across the restart, so the addresses in printers.conf still hold.
bool CupsFixture::restart() {
    if (m_dir.empty()) return (m_error = "cupsd was not started"), false;
    stopDaemon();
    return launch();
}

void CupsFixture::stopDaemon() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    // Gives cupsd up to 1000 waits of 10 ms, about 10 seconds, to end by itself.
    for (int i = 0; i < 1000 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    // If the loop already reaped the child, waitpid now returns -1 and not 0, so SIGKILL goes only
    // to a daemon that is still running.
    if (::waitpid(m_pid, &status, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

// 'q' ends the listening thread; 'r' makes it look again at the connections it holds open.
void CupsFixture::wake(char command) { [[maybe_unused]] ssize_t n = ::write(m_wake[1], &command, 1); }

// The order matters: cupsd ends first, then the thread, and only then are the descriptors it polls
// closed. A second call finds nothing left to do.
void CupsFixture::stop() {
    stopDaemon();
    if (m_thread.joinable()) {
        wake('q');
        m_thread.join();
    }
    for (Listener& l : m_listeners) ::close(l.fd);
    m_listeners.clear();
    for (int& fd : m_wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // With QV_KEEP_CUPS_DIR set the folder stays on disk for reading the logs; m_dir is cleared
    // either way, which marks the fixture as not started.
    if (!m_dir.empty() && !std::getenv("QV_KEEP_CUPS_DIR")) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    m_dir.clear();
}

// Body of the listening thread. The connection lists are local to it and need no lock; only the
// maps shared with the callers are touched under m_mutex.
void CupsFixture::listen() {
    struct Connection {
        int fd;
        std::string queue;
        std::vector<uint8_t> bytes;
    };
    std::vector<Connection> connections;
    std::vector<Connection> kept;  // whole jobs whose connections are held open
    // Counted before the close: the backend waits for it, and the scheduler ends the job only
    // once the backend has, so a job the scheduler holds no more is counted (jobCount).
    auto finish = [this](Connection& c) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs[c.queue].push_back(std::move(c.bytes));
            m_changed.notify_all();
        }
        ::close(c.fd);
    };
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        for (const Listener& l : m_listeners) fds.push_back({l.fd, POLLIN, 0});
        for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) {
            char command = 0;
            // On 'q' the loop ends, and connections still open are closed below without being
            // added to m_jobs.
            if (::read(m_wake[0], &command, 1) != 1 || command == 'q') break;
            // 'r': the kept connections of queues no longer kept open are closed.
            std::vector<Connection> still;
            for (Connection& c : kept) {
                bool keep;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // A queue never named in keepJobsOpen() gets a new entry here, which is false.
                    keep = m_keepOpen[c.queue];
                    if (!keep) --m_openJobs[c.queue];
                }
                if (keep) {
                    still.push_back(std::move(c));
                } else {
                    finish(c);
                }
            }
            kept = std::move(still);
        }
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (!fds[1 + i].revents) continue;
            const int fd = ::accept4(m_listeners[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) connections.push_back({fd, m_listeners[i].queue, {}});
        }
        // The pipe is entry 0 and the listeners follow: with 2 listeners, connection i is at entry
        // 3 + i.
        const size_t first = 1 + m_listeners.size();
        std::vector<Connection> open;
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            // A connection accepted in this same pass has no entry in fds yet; the bounds check
            // carries it over to the next poll.
            if (first + i < fds.size() && fds[first + i].revents) {
                uint8_t buffer[65536];
                // One read of at most 64 KiB per pass lets several queues send side by side.
                const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
                if (n > 0) {
                    c.bytes.insert(c.bytes.end(), buffer, buffer + n);
                } else {
                    // The backend has sent everything: the job ends when the connection closes.
                    bool keep;
                    {
                        // The flag is read and the open count raised under one lock, so
                        // waitForOpenJobs() sees the job as soon as it is woken.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        keep = m_keepOpen[c.queue];
                        if (keep) ++m_openJobs[c.queue];
                        m_changed.notify_all();
                    }
                    if (keep) {
                        kept.push_back(std::move(c));
                    } else {
                        finish(c);
                    }
                    continue;
                }
            }
            open.push_back(std::move(c));
        }
        connections = std::move(open);
    }
    for (Connection& c : connections) ::close(c.fd);
    for (Connection& c : kept) ::close(c.fd);
}

void CupsFixture::keepJobsOpen(const std::string& queue, bool keep) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set before the wake, so the thread finds the new value when it reads 'r'. A
        // job that ended earlier is already in kept by then, as the same thread does both.
        m_keepOpen[queue] = keep;
    }
    if (!keep) wake('r');
}

void CupsFixture::releaseJobs(const std::string& queue) { keepJobsOpen(queue, false); }

// Returns false when fewer than count whole jobs are held open at the end of the timeout.
bool CupsFixture::waitForOpenJobs(const std::string& queue, size_t count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_openJobs[queue] >= count; });
}

// True only when the program ran and exited with 0. execl does not search PATH, so program must be
// a path; its standard output is discarded, its errors are not.
bool CupsFixture::runCommand(const char* program, const std::string& queue) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::execl(program, program, queue.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// index counts from 0 in order of completion, so index 0 waits for the queue's first job. The
// bytes are copied and the job stays stored; on a timeout bytes is left unchanged.
bool CupsFixture::waitForJob(const std::string& queue, size_t index, std::vector<uint8_t>& bytes, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool got = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return m_jobs[queue].size() > index; });
    if (got) bytes = m_jobs[queue][index];
    return got;
}

size_t CupsFixture::jobCount(const std::string& queue) {
    // Every job handed to the queue is received once the scheduler holds none of them active.
    // Asked on a connection of its own to this scheduler (libcups keeps the first server a
    // thread used).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int active = -1;
        if (http_t* http = httpConnect2(m_socket.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                        5000, nullptr)) {
            cups_job_t* jobs = nullptr;
            // The 0 asks for the jobs of all users, and only pending or running ones are counted.
            active = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(active > 0 ? active : 0, jobs);
            httpClose(http);
        }
        if (active <= 0 || std::chrono::steady_clock::now() > end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // After the 60 seconds have run out this is the number received so far.
    return m_jobs[queue].size();
}

std::string CupsFixture::logTail() const {
    std::string text;
    for (const char* name : {"/log/cupsd.out", "/log/error_log"}) {
        std::ifstream in(m_dir + name);
        std::stringstream all;
        all << in.rdbuf();
        text += all.str();
    }
    // error_log is appended last, so the 4000 bytes kept favour its end; a file that does not
    // exist adds nothing.
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

}  // namespace qvtest
