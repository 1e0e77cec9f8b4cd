/*
 * Plays the printer's end of TCP connections and pseudo-terminals for a host under test. One
 * thread runs a loop that performs the replies that are due, polls the endpoints and hands what it
 * reads to onInput(), which records the bytes, matches them against the rules and the profile, and
 * queues answers in m_pending. Other threads change the same state under m_lock and write to the
 * m_wake pipe to cut a poll short; the wait calls sleep on m_changed or ask the kernel for its
 * byte counts. An endpoint is known by its index in m_endpoints, so entries are appended and stay
 * until destruction.
 */
#include "tools/barcodePrinterPeer/BarcodePrinterPeer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/PortMap.h"

namespace fs = std::filesystem;

namespace bpeer {

// The kind decides which descriptors are in use: listenFd and clients for Tcp, master and slave
// for the terminals. The others stay -1, which the code takes as absent.
struct BarcodePrinterPeer::Endpoint {
    Kind kind;
    std::string name;
    int listenFd = -1;
    uint16_t port = 0;
    std::vector<int> clients;  // TCP: accepted connections, the newest answers
    size_t accepted = 0;       // TCP: connections accepted so far
    int master = -1;           // terminals
    int slave = -1;            // held open so the terminal stays up while no host has it
    std::string slavePath;
    size_t hostShouldHold = 0;  // terminals: bytes waiting at the host's end once the last send arrived
    Bytes input;  // received and not matched yet
    // While false, run() leaves the clients and the master out of its poll set; the listener stays
    // in, so connections are still accepted.
    bool reading = true;
    // Set once closeClient() has closed a terminal's master. It is not reset, so later writes to
    // the endpoint are dropped.
    bool hungUp = false;
};

namespace {

// What a terminal's input buffer holds at most; the rest of a longer text waits in the kernel
// until the host reads.
constexpr size_t kTerminalInputRoom = 4095;

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

BarcodePrinterPeer::BarcodePrinterPeer() {
    // Both ends are non-blocking: the loop can drain the pipe until it is empty, and a caller
    // holding m_lock does not block on a full one. If the pipe cannot be made, poll() ignores the
    // -1 and the loop still looks again after at most 200 ms.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
}

BarcodePrinterPeer::~BarcodePrinterPeer() {
    // The thread must have ended before the descriptors it polls are closed.
    stop();
    for (auto& e : m_endpoints) {
        if (e->listenFd >= 0) ::close(e->listenFd);
        for (int c : e->clients) ::close(c);
        if (e->master >= 0) ::close(e->master);
        if (e->slave >= 0) ::close(e->slave);
    }
    for (const auto& item : m_cleanup) {
        // An entry such as "map:COM5" names the port map line COM5; an entry without the prefix is
        // a path to delete.
        if (item.rfind("map:", 0) == 0) {
            platform::PortMap::remove(m_portMap, item.substr(4));
        } else {
            std::error_code ec;
            fs::remove_all(item, ec);
        }
    }
    if (m_wake[0] >= 0) ::close(m_wake[0]);
    if (m_wake[1] >= 0) ::close(m_wake[1]);
}

uint64_t BarcodePrinterPeer::nowMs() const {
    using namespace std::chrono;
    // The steady clock keeps reply times unaffected by changes to the system time.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) -
           m_startMs;
}

int BarcodePrinterPeer::listenTcp(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Lets a fixed port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks the port during bind(), so getsockname() reads the real one
    // back into addr for the port and name below.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    auto e = std::make_unique<Endpoint>();
    e->kind = Tcp;
    e->listenFd = fd;
    e->port = ntohs(addr.sin_port);
    e->name = "127.0.0.1:" + std::to_string(e->port);
    std::lock_guard<std::mutex> g(m_lock);
    m_endpoints.push_back(std::move(e));
    return static_cast<int>(m_endpoints.size()) - 1;
}

int BarcodePrinterPeer::addPty(Kind kind, const std::string& name) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char path[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, path, sizeof path) != 0) {
        if (master >= 0) ::close(master);
        return -1;
    }
    // Raw mode hands bytes through unchanged and at once. Otherwise the terminal would echo,
    // translate line ends and hold input back until a line is complete.
    termios tio{};
    ::tcgetattr(master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
    // The loop and writeTo() use the master with m_lock held, so a blocking read or write would
    // stall all other callers.
    setNonBlocking(master);
    auto e = std::make_unique<Endpoint>();
    e->kind = kind;
    e->name = name;
    e->master = master;
    e->slavePath = path;
    // Besides keeping the terminal up, this descriptor lets the wait calls count, with FIONREAD,
    // what the host has not read yet.
    e->slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::lock_guard<std::mutex> g(m_lock);
    m_endpoints.push_back(std::move(e));
    return static_cast<int>(m_endpoints.size()) - 1;
}

int BarcodePrinterPeer::openCom(int number, const std::string& portMap) {
    const std::string name = "COM" + std::to_string(number);
    // The terminal comes first because the port map line needs its slavePath. If the registration
    // fails, the endpoint keeps its place in m_endpoints until destruction, so later indexes count
    // on from it.
    int index = addPty(Com, name);
    if (index < 0) return -1;
    // One path is kept for the whole peer and the destructor removes the lines from it, so all COM
    // and LPT ports of a peer must use the same port map.
    m_portMap = portMap;
    if (!platform::PortMap::put(portMap, {name, m_endpoints[index]->slavePath, "Barcode printer peer", ""})) return -1;
    m_cleanup.push_back("map:" + name);
    return index;
}

// Differs from openCom() in the kind and the name only; the loop serves both the same way.
int BarcodePrinterPeer::openLpt(int number, const std::string& portMap) {
    const std::string name = "LPT" + std::to_string(number);
    int index = addPty(Lpt, name);
    if (index < 0) return -1;
    m_portMap = portMap;
    if (!platform::PortMap::put(portMap, {name, m_endpoints[index]->slavePath, "Barcode printer peer", ""})) return -1;
    m_cleanup.push_back("map:" + name);
    return index;
}

int BarcodePrinterPeer::openUsb(const std::string& sysfsDir, const std::string& devDir, const std::string& model,
                                int lpIndex) {
    int index = addPty(Usb, model);
    if (index < 0) return -1;
    const std::string lp = "lp" + std::to_string(lpIndex);
    std::error_code ec;
    fs::create_directories(fs::path(sysfsDir) / lp / "device", ec);
    fs::create_directories(devDir, ec);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // device link appears.
    std::ofstream(fs::path(sysfsDir) / lp / "device" / "ieee1284_id")
        << "MFG:Valdric;CMD:ZPL;MDL:" << model << ";CLS:PRINTER;DES:" << model << ";";
    // create_symlink() fails on an existing path, so a link left by an earlier run has to go
    // first. Each call overwrites ec, and the check below therefore judges the link alone.
    fs::remove(fs::path(devDir) / lp, ec);
    fs::create_symlink(m_endpoints[index]->slavePath, fs::path(devDir) / lp, ec);
    if (ec) return -1;
    m_cleanup.push_back((fs::path(sysfsDir) / lp).string());
    m_cleanup.push_back((fs::path(devDir) / lp).string());
    return index;
}

bool BarcodePrinterPeer::start() {
    if (m_thread.joinable()) return true;
    // With the offset at zero, nowMs() returns the plain clock reading, which then becomes the new
    // offset.
    m_startMs = 0;
    m_startMs = nowMs();
    // Reset before the thread begins, since run() leaves its loop as soon as it sees the flag;
    // this also allows a start() after a stop().
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void BarcodePrinterPeer::stop() {
    if (!m_thread.joinable()) return;
    // The flag is set before the wake byte. In the other order the loop could wake, find the flag
    // still false and go back to polling. Because of the join, this must not be called on the
    // peer's own thread, for instance from a profile.
    m_stopping = true;
    char c = 1;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
}

uint16_t BarcodePrinterPeer::tcpPort(int endpoint) const {
    std::lock_guard<std::mutex> g(m_lock);
    // at() throws std::out_of_range for an unknown index, including the -1 of a failed open. A
    // terminal endpoint gives 0.
    return m_endpoints.at(endpoint)->port;
}

std::string BarcodePrinterPeer::portName(int endpoint) const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_endpoints.at(endpoint)->name;
}

void BarcodePrinterPeer::addRule(Rule rule) {
    std::lock_guard<std::mutex> g(m_lock);
    m_rules.push_back(std::move(rule));
}

void BarcodePrinterPeer::clearRules() {
    std::lock_guard<std::mutex> g(m_lock);
    m_rules.clear();
}

void BarcodePrinterPeer::setProfile(std::shared_ptr<PeerProfile> profile) {
    std::lock_guard<std::mutex> g(m_lock);
    m_profile = std::move(profile);
}

void BarcodePrinterPeer::send(int endpoint, const Bytes& bytes) {
    std::lock_guard<std::mutex> g(m_lock);
    Endpoint& e = *m_endpoints.at(endpoint);
    // Counted before writing, because the host may read as soon as bytes arrive. With 10 bytes
    // unread and 5 sent, waitForHostInput() later waits for 15. For TCP the target is not used.
    int before = 0;
    if (e.kind != Tcp && ::ioctl(e.slave, FIONREAD, &before) != 0) before = 0;
    writeTo(e, bytes);
    e.hostShouldHold = static_cast<size_t>(before) + bytes.size();
}

void BarcodePrinterPeer::hangUp(int endpoint) {
    std::lock_guard<std::mutex> g(m_lock);
    closeClient(*m_endpoints.at(endpoint));
    // Wakes the loop so that it builds a poll set without the closed descriptors.
    char c = 1;
    (void)!::write(m_wake[1], &c, 1);
}

void BarcodePrinterPeer::setReading(int endpoint, bool reading) {
    std::lock_guard<std::mutex> g(m_lock);
    // A poll set built before this call still holds the endpoint, so one more read may be recorded
    // after a pause. The wake byte makes a resumed endpoint count at once.
    m_endpoints.at(endpoint)->reading = reading;
    char c = 1;
    (void)!::write(m_wake[1], &c, 1);
}

size_t BarcodePrinterPeer::accepted(int endpoint) const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_endpoints.at(endpoint)->accepted;
}

std::vector<Received> BarcodePrinterPeer::received(int endpoint) const {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Received> out;
    for (const auto& r : m_received)
        if (r.endpoint == endpoint) out.push_back(r);
    return out;
}

Bytes BarcodePrinterPeer::bytes(int endpoint) const {
    Bytes out;
    // received() takes m_lock itself and the mutex is not recursive, so this method must not hold
    // it.
    for (const auto& r : received(endpoint)) out += r.bytes;
    return out;
}

bool BarcodePrinterPeer::waitForBytes(int endpoint, size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    // Counts afresh from m_received on each wake-up, so bytes dropped by clearRecords() no longer
    // count. The condition is tested before sleeping, and a count of 0 succeeds at once.
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const auto& r : m_received)
            if (r.endpoint == endpoint) n += r.bytes.size();
        return n >= count;
    });
}

bool BarcodePrinterPeer::waitForText(int endpoint, const Bytes& text, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        // The reads are joined before searching, so a text split over two of them is found: "AB"
        // followed by "CD" contains "BC".
        Bytes all;
        for (const auto& r : m_received)
            if (r.endpoint == endpoint) all += r.bytes;
        return all.find(text) != Bytes::npos;
    });
}

bool BarcodePrinterPeer::waitQuiet(int timeoutMs) const {
    if (!m_thread.joinable() || m_stopping) return true;  // nothing reads: nothing more comes in
    std::unique_lock<std::mutex> g(m_lock);
    // If 7 looks have begun, the poll of look 7 may have started before the host's last write, so
    // only an empty look 8 or later is accepted.
    const uint64_t start = m_looks;  // a look numbered past it begins after the call
    ++m_quietWaits;
    const char c = 'q';
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], &c, 1);
    const bool quiet = m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_emptyLook > start; });
    --m_quietWaits;
    return quiet;
}

bool BarcodePrinterPeer::waitForHostInput(int endpoint, int timeoutMs) const {
    int fd = -1;
    bool tcp = false;
    size_t target = 0;
    {
        // Only the lookup is locked. Holding m_lock while waiting would keep the loop from serving
        // the endpoints.
        std::lock_guard<std::mutex> g(m_lock);
        const Endpoint& e = *m_endpoints.at(endpoint);
        tcp = e.kind == Tcp;
        fd = tcp ? (e.clients.empty() ? -1 : e.clients.back()) : e.slave;
        target = e.hostShouldHold;
    }
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!tcp) {
        // The terminal's host side, held open here too. Readable is not enough: a text may reach
        // it in pieces, and a host read in between would take only the first. Every byte of the
        // last send is there once the count waiting has reached it (at most what the terminal's
        // input buffer holds).
        for (;;) {
            int unread = 0;
            if (::ioctl(fd, FIONREAD, &unread) != 0) return false;
            // With a target of 20, 12 unread bytes are not enough. A target of 6000 is cut to
            // 4095, since the count would not reach 6000. Even with a target of 0, at least one
            // byte must wait.
            if (unread > 0 && static_cast<size_t>(unread) >= std::min(target, kTerminalInputRoom)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::poll(nullptr, 0, 1);
        }
    }
    // Nothing left in the send queue: the host acknowledged every byte.
    for (;;) {
        int unsent = 0;
        // The acknowledgement comes from the host's kernel, so 0 means that the bytes have arrived
        // there, not that the program has read them.
        if (::ioctl(fd, SIOCOUTQ, &unsent) != 0) return false;
        if (unsent == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::poll(nullptr, 0, 1);
    }
}

bool BarcodePrinterPeer::waitForHostDrained(int endpoint, int timeoutMs) const {
    int fd = -1;
    {
        std::lock_guard<std::mutex> g(m_lock);
        const Endpoint& e = *m_endpoints.at(endpoint);
        if (e.kind != Tcp) fd = e.slave;
    }
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, FIONREAD, &unread) != 0) return false;
        // An empty terminal counts as drained, so a call made before the bytes have arrived
        // succeeds at once. Waiting with waitForHostInput() first rules that out.
        if (unread == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        ::poll(nullptr, 0, 1);
    }
}

void BarcodePrinterPeer::clearRecords() {
    std::lock_guard<std::mutex> g(m_lock);
    m_received.clear();
    // Unmatched input goes too, so half a command from before cannot join with later bytes. Rules
    // and pending replies stay.
    for (auto& e : m_endpoints) e->input.clear();
}

void BarcodePrinterPeer::writeTo(Endpoint& e, const Bytes& bytes) {
    int fd = e.kind == Tcp ? (e.clients.empty() ? -1 : e.clients.back()) : e.master;
    if (fd < 0 || e.hungUp) return;
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the process by default.
        ssize_t n = e.kind == Tcp ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                  : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The host is not reading and the buffer is full. Each wait for room lasts up to a
            // second with m_lock held, after which the rest of the bytes is dropped.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0) continue;
        }
        return;  // the host went away: the answer is lost, as on a real line
    }
}

void BarcodePrinterPeer::closeClient(Endpoint& e) {
    // For TCP the listener stays open and the host can connect again; a terminal's hang-up is
    // final.
    if (e.kind == Tcp) {
        for (int c : e.clients) ::close(c);
        e.clients.clear();
        return;
    }
    if (e.master >= 0) ::close(e.master);
    e.master = -1;
    e.hungUp = true;
}

void BarcodePrinterPeer::schedule(int endpoint, const std::vector<Reply>& replies) {
    // Replies line up behind those already pending for the endpoint, and their delays add up. At
    // 1000 ms, with one pending for 1200, delays of 50 and 30 give 1250 and 1280.
    uint64_t at = nowMs();
    for (const auto& p : m_pending)
        if (p.endpoint == endpoint) at = std::max(at, p.atMs);
    for (const auto& r : replies) {
        at += r.delayMs;
        m_pending.push_back({at, endpoint, r});
    }
    // run() looks only at the front, so the earliest must stand there. The stable sort keeps
    // replies with equal times in the order they were queued.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) { return a.atMs < b.atMs; });
}

void BarcodePrinterPeer::perform(const Pending& p) {
    // The endpoint is looked up when the reply is due, so the bytes go to the client that is
    // newest by then. The caller holds m_lock.
    Endpoint& e = *m_endpoints[p.endpoint];
    if (p.reply.kind == Reply::Close)
        closeClient(e);
    else
        writeTo(e, p.reply.bytes);
}

void BarcodePrinterPeer::onInput(int index, const Bytes& bytes) {
    Endpoint& e = *m_endpoints[index];
    m_received.push_back({index, nowMs(), bytes});
    e.input += bytes;
    // Repeats until no rule matches, so several commands arriving in one read are each answered.
    // Input left over waits in e.input for the next read.
    for (bool matched = true; matched;) {
        matched = false;
        size_t best = Bytes::npos;
        Rule* rule = nullptr;
        for (auto& r : m_rules) {
            // A count of 0 means used up; a negative count is not lowered and so has no limit.
            if (r.times == 0) continue;
            size_t at = e.input.find(r.match);
            // The earliest match wins, and on a tie the rule added first. In "xxABCD" a rule for
            // "AB" at 2 beats one for "CD" at 4.
            if (at != Bytes::npos && (best == Bytes::npos || at < best)) {
                best = at;
                rule = &r;
            }
        }
        if (rule) {
            if (rule->times > 0) --rule->times;
            // Drops the bytes before the match as well: in "xxABCD" the match on "AB" erases 2 + 2
            // bytes and leaves "CD" for the next round.
            e.input.erase(0, best + rule->match.size());
            schedule(index, rule->replies);
            matched = true;
        }
    }
    if (m_profile) {
        // The profile sees only what the rules left. It runs with m_lock held, so it must not call
        // the peer's locking methods.
        auto replies = m_profile->take(index, e.input);
        if (!replies.empty()) schedule(index, replies);
    }
    m_changed.notify_all();
}

void BarcodePrinterPeer::run() {
    std::vector<pollfd> fds;
    std::vector<std::pair<int, int>> owners;  // endpoint, client index (-1 listener / master)
    uint8_t buf[65536];
    while (!m_stopping) {
        int waitMs = 200;
        uint64_t look = 0;
        {
            std::lock_guard<std::mutex> g(m_lock);
            const uint64_t now = nowMs();
            // Due replies come before the poll set is built, because a Close reply closes
            // descriptors that must not be in it.
            while (!m_pending.empty() && m_pending.front().atMs <= now) {
                Pending p = m_pending.front();
                m_pending.pop_front();
                perform(p);
            }
            // Whatever is left is due after now, so the subtraction cannot wrap. A reply due at
            // 1050 makes a pass at 1000 wait 50 ms.
            if (!m_pending.empty()) waitMs = static_cast<int>(std::min<uint64_t>(200, m_pending.front().atMs - now));
            if (m_quietWaits > 0) waitMs = 0;
            look = ++m_looks;
            // Slot 0 is the wake pipe. Both vectors grow together, so owners[k] tells whose
            // descriptor fds[k] is.
            fds.assign(1, pollfd{m_wake[0], POLLIN, 0});
            owners.assign(1, {-1, -1});
            for (size_t i = 0; i < m_endpoints.size(); ++i) {
                Endpoint& e = *m_endpoints[i];
                if (e.listenFd >= 0) {
                    fds.push_back({e.listenFd, POLLIN, 0});
                    owners.push_back({static_cast<int>(i), -1});
                }
                if (!e.reading) continue;
                for (size_t c = 0; c < e.clients.size(); ++c) {
                    fds.push_back({e.clients[c], POLLIN, 0});
                    owners.push_back({static_cast<int>(i), static_cast<int>(c)});
                }
                if (e.master >= 0) {
                    fds.push_back({e.master, POLLIN, 0});
                    owners.push_back({static_cast<int>(i), -1});
                }
            }
        }
        // poll() first waits for the kernel to move what a host's write() queued onto a
        // terminal, so a look that finds nothing has seen every byte written before it began.
        const int ready = ::poll(fds.data(), fds.size(), waitMs);
        // Slot 0 is skipped, since a wake byte is not host input. A failed poll, such as an
        // interrupted one, proves nothing and does not count as a look.
        if (ready >= 0 && std::none_of(fds.begin() + 1, fds.end(), [](const pollfd& f) { return f.revents & POLLIN; })) {
            std::lock_guard<std::mutex> g(m_lock);
            m_emptyLook = look;
            m_changed.notify_all();
        }
        if (ready <= 0) continue;
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        // poll() ran without the lock, so endpoints may have changed meanwhile; each descriptor is
        // checked again before it is read.
        std::lock_guard<std::mutex> g(m_lock);
        for (size_t k = 1; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            Endpoint& e = *m_endpoints[owners[k].first];
            if (fds[k].fd == e.listenFd) {
                int c = ::accept4(e.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (c >= 0) {
                    e.clients.push_back(c);
                    ++e.accepted;
                    m_changed.notify_all();
                }
                continue;
            }
            if (std::find(e.clients.begin(), e.clients.end(), fds[k].fd) == e.clients.end() && fds[k].fd != e.master)
                continue;  // closed meanwhile
            ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                onInput(owners[k].first, Bytes(reinterpret_cast<char*>(buf), static_cast<size_t>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (e.kind == Tcp) {
                    ::close(fds[k].fd);
                    e.clients.erase(std::remove(e.clients.begin(), e.clients.end(), fds[k].fd), e.clients.end());
                }
                // A terminal whose host closed reads EIO until it opens again: nothing to do.
            }
        }
    }
}

}  // namespace bpeer
