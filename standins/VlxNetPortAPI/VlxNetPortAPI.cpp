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

namespace {

constexpr int kConnectMs = 3000;
constexpr int kProbeMs = 300;
constexpr size_t kAnswerBuffer = 5120;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int remaining(long long deadline) {
    long long left = deadline - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A connected socket or -1 (-2: the address text is unusable).
int connectTo(const char* ip, unsigned int port, int waitMs) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (!ip || port == 0 || port > 65535 || inet_pton(AF_INET, ip, &addr.sin_addr) != 1) return -2;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, waitMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

}  // namespace

VLXNET_API int OpenPort(const char* ip, unsigned int port, int) {
    int fd = connectTo(ip, port, kConnectMs);
    if (fd == -2) return -1;
    if (fd < 0) return -2;
    return fd;
}

VLXNET_API int WritePort(int handle, const unsigned char* data, unsigned int length, unsigned int timeoutMs) {
    if (handle <= 0 || !data) return -1;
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
    if (handle > 0) ::close(handle);
}

VLXNET_API int NetGetPrinterIP(char* buffer, int mode) {
    if (!buffer || (mode != 2 && mode != 3)) return 0;
    const char* listPath = std::getenv("QV_NET_PRINTER_LIST");
    if (!listPath || !*listPath) return 0;
    std::ifstream in(listPath);
    std::set<std::string> seen;
    size_t used = 0;
    buffer[0] = '\0';
    int answers = 0;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string ip = line;
        unsigned int port = 9100;
        if (auto colon = line.find(':'); colon != std::string::npos) {
            ip = line.substr(0, colon);
            port = static_cast<unsigned int>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
        }
        int fd = connectTo(ip.c_str(), port, kProbeMs);
        if (fd < 0) continue;
        ::close(fd);
        std::string answer = ip + ":" + std::to_string(port) + "@";
        if (used + answer.size() >= kAnswerBuffer) break;
        std::memcpy(buffer + used, answer.c_str(), answer.size() + 1);
        used += answer.size();
        ++answers;
    }
    return answers;
}

VLXNET_API int GetPrintPortIPX(char*, int) { return 0; }
VLXNET_API int GetPrintPortUDP(char*, int) { return 0; }
