// TCP sockets behind the network port library's names. Handles are the socket descriptors
// (always above 0 for a socket opened here).
#include "VlxNetPortAPI.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kConnectMs = 3000;
constexpr int kProbeMs = 300;
constexpr size_t kAnswerBuffer = 5120;
constexpr size_t kMaxProbes = 512;  // answers of 5120 bytes hold far fewer

// Steady clock, so that a change of the system time cannot stretch or cut a deadline.
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Held at 0 because poll takes a negative timeout as waiting without end.
int remaining(long long deadline) {
    long long left = deadline - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connect under way to ip:port: the socket, -1, or -2 for an unusable address.
int startConnect(const char* ip, unsigned int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The range is tested on the full number, as the cast above keeps only 16 bits: 70000 would
    // otherwise pass as port 4464.
    if (!ip || port == 0 || port > 65535 || inet_pton(AF_INET, ip, &addr.sin_addr) != 1) return -2;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // EINPROGRESS is the normal result here. The caller waits until the socket is writable and
    // then asks connected() how the connect ended.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once a connect under way has succeeded.
bool connected(int fd) {
    // A failed connect also wakes poll, so being writable proves nothing; SO_ERROR holds the real
    // outcome.
    int err = 0;
    socklen_t len = sizeof err;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

// A connected socket or -1 (-2: the address text is unusable).
int connectTo(const char* ip, unsigned int port, int waitMs) {
    int fd = startConnect(ip, port);
    if (fd < 0) return fd;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, waitMs) != 1 || !connected(fd)) {
        ::close(fd);
        return -1;
    }
    // With TCP_NODELAY small writes go out at once. The socket stays non-blocking, which WritePort
    // needs to keep its deadline.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

}  // namespace

VLXNET_API int OpenPort(const char* ip, unsigned int port, int) {
    int fd = connectTo(ip, port, kConnectMs);
    // The codes swap meaning here: -2 inside (unusable address) is -1 for the caller, and -1
    // inside (no connection) is -2.
    if (fd == -2) return -1;
    if (fd < 0) return -2;
    return fd;
}

VLXNET_API int WritePort(int handle, const unsigned char* data, unsigned int length, unsigned int timeoutMs) {
    if (handle <= 0 || !data) return -1;
    // One deadline for the whole transfer, so many partial sends cannot add up to more than
    // timeoutMs of waiting.
    const long long deadline = nowMs() + timeoutMs;
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::send(handle, data + done, length - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return -1;
        pollfd p{handle, POLLOUT, 0};
        int r = ::poll(&p, 1, remaining(deadline));
        // Time is up: the bytes sent so far are returned, so a result below length means that only
        // the front of the data was handed over.
        if (r == 0) break;
        if (r < 0 && errno != EINTR) return -1;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP))) return -1;
    }
    return static_cast<int>(done);
}

VLXNET_API int ReadPort(int handle, unsigned char* buffer, unsigned int size, unsigned int timeoutMs) {
    if (handle <= 0 || !buffer || size == 0) return -1;
    const long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // Reading comes before waiting, so bytes already there are returned even with a timeout of
        // 0. The first batch ends the call; it may be smaller than size.
        ssize_t n = ::recv(handle, buffer, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return -1;  // the printer closed the connection
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return -1;
        pollfd p{handle, POLLIN, 0};
        int r = ::poll(&p, 1, remaining(deadline));
        if (r == 0) return 0;
        if (r < 0 && errno != EINTR) return -1;
    }
}

VLXNET_API void ClosePort(int handle) {
    // Failure codes of OpenPort are negative and are ignored here.
    if (handle > 0) ::close(handle);
}

VLXNET_API int NetGetPrinterIP(char* buffer, int mode) {
    if (!buffer || (mode != 2 && mode != 3)) return 0;
    // The buffer is a valid empty string even if no printer answers.
    buffer[0] = '\0';
    // Like a broadcast and the collection of its answers: every listed printer is knocked at
    // once, and the call returns when the probe window is over, however soon they answered.
    const long long deadline = nowMs() + kProbeMs;
    struct Probe {
        std::string answer;
        int fd = -1;
        bool reached = false;
    };
    std::vector<Probe> probes;
    std::set<std::string> seen;
    const char* listPath = std::getenv("QV_NET_PRINTER_LIST");
    std::ifstream in;  // no list: nobody answers, the window is still waited out
    if (listPath && *listPath) in.open(listPath);
    for (std::string line; std::getline(in, line) && probes.size() < kMaxProbes;) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string ip = line;
        unsigned int port = 9100;
        if (auto colon = line.find(':'); colon != std::string::npos) {
            ip = line.substr(0, colon);
            // Text without a number gives port 0, which startConnect refuses, so the line is
            // dropped.
            port = static_cast<unsigned int>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
        }
        Probe p;
        // The answer text is also the key for duplicates. The default port is filled in first, so
        // a line with the bare ip and one with ip:9100 count as the same printer.
        p.answer = ip + ":" + std::to_string(port) + "@";
        if (!seen.insert(p.answer).second) continue;
        p.fd = startConnect(ip.c_str(), port);
        if (p.fd >= 0) probes.push_back(std::move(p));
    }
    for (int left; (left = remaining(deadline)) > 0;) {
        std::vector<pollfd> waiting;
        // Sockets already connected are left out: they stay writable, and poll would return at
        // once again and again instead of waiting.
        for (const auto& p : probes)
            if (p.fd >= 0 && !p.reached) waiting.push_back({p.fd, POLLOUT, 0});
        if (waiting.empty()) {
            ::poll(nullptr, 0, left);  // the window is waited out all the same
            break;
        }
        // Timeout and interruption both go back to the loop head, which works out the time left.
        if (::poll(waiting.data(), waiting.size(), left) <= 0) continue;
        for (const auto& w : waiting) {
            if (!w.revents) continue;
            for (auto& p : probes) {
                if (p.fd != w.fd) continue;
                if (connected(p.fd)) {
                    p.reached = true;
                } else {
                    ::close(p.fd);
                    // Marks the descriptor as closed, so the collecting loop below does not close
                    // it a second time.
                    p.fd = -1;
                }
            }
        }
    }
    size_t used = 0;
    int answers = 0;
    for (auto& p : probes) {
        // Closes connected probes and those still connecting when the window ended.
        if (p.fd >= 0) ::close(p.fd);
        // Keeps one byte for the terminator. With 5100 bytes used, a 19 character answer just fits
        // and one of 20 is skipped; a shorter one after it may still go in.
        if (!p.reached || used + p.answer.size() >= kAnswerBuffer) continue;
        std::memcpy(buffer + used, p.answer.c_str(), p.answer.size() + 1);
        used += p.answer.size();
        ++answers;
    }
    return answers;
}

VLXNET_API int GetPrintPortIPX(char*, int) { return 0; }
VLXNET_API int GetPrintPortUDP(char*, int) { return 0; }
