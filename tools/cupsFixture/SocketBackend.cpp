// The "socket" backend of the tests' cupsd: sends a job's bytes to the loopback listener named
// by DEVICE_URI (socket://127.0.0.1:PORT) and waits until the listener has taken them all.
// Arguments as cupsd passes them to every backend: job-id user title copies options [file].
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::puts("network socket \"Unknown\" \"Loopback socket of the tests\"");
        return kOk;
    }
    if (argc < 6) {
        std::fprintf(stderr, "Usage: socket job-id user title copies options [file]\n");
        return kFailed;
    }
    const char* uri = std::getenv("DEVICE_URI");
    int port = 0;
    // Only the loopback listener of the tests is ever a target.
    if (!uri || std::sscanf(uri, "socket://127.0.0.1:%d", &port) != 1 || port <= 0 || port > 65535) {
        std::fprintf(stderr, "ERROR: device URI is not socket://127.0.0.1:PORT\n");
        return kFailed;
    }
    const int in = argc >= 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
    if (in < 0) return kFailed;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "ERROR: cannot connect to the listener\n");
        return kFailed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) return kFailed;
        if (n == 0) break;
        if (!writeAll(fd, buffer, static_cast<size_t>(n))) return kFailed;
    }
    ::shutdown(fd, SHUT_WR);
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return kOk;
}
