/*
 * Speaks enough of the WebSocket protocol over one loopback TCP socket to send requests and
 * collect answers. connect() opens the socket and performs the HTTP upgrade; only after it has
 * returned true do sendText() and receive() have a peer to talk to. Reads go through readExact()
 * and frames leave through sendFrame(), both on m_fd. Calls block the calling thread and nothing
 * is locked, so an object is used by one thread at a time.
 */
#include "BenchWsClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

BenchWsClient::~BenchWsClient() {
    if (m_fd >= 0) ::close(m_fd);
}

bool BenchWsClient::connect(int port, int timeoutMs) {
    // Bounds the retries below, which give a server that is not listening yet time to come up; the
    // upgrade reply then gets timeoutMs afresh for each byte.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (;;) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) break;
        ::close(m_fd);
        // Keeps the destructor from closing a number that is already closed and may by then belong
        // to another thread's socket.
        m_fd = -1;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int one = 1;
    // Sends small frames at once; otherwise the kernel may hold them back to merge them, which
    // would show up in the measured round trips.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    const std::string hello = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Protocol: ws\r\n\r\n";
    if (::send(m_fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size())) return false;
    std::string head;
    char c;
    // Read byte by byte so that nothing after the blank line is taken: a frame sent right behind
    // the reply stays in the socket for receive().
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (!readExact(&c, 1, timeoutMs)) return false;
        head += c;
    }
    return head.rfind("HTTP/1.1 101", 0) == 0;
}

bool BenchWsClient::sendText(const std::string& text) { return sendFrame(0x1, text); }

bool BenchWsClient::sendFrame(int opcode, const std::string& text) {
    std::string frame;
    // The top bit marks a final frame, so a message of whatever length goes out unfragmented.
    frame += char(0x80 | opcode);
    const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
    // Lengths up to 125 fit the second byte; 126 and 127 announce a 16-bit or 64-bit big-endian
    // length. 300 bytes give FE 01 2C.
    if (text.size() < 126) {
        frame += char(0x80 | text.size());
    } else if (text.size() < 65536) {
        frame += char(0x80 | 126);
        frame += char(text.size() >> 8);
        frame += char(text.size() & 0xFF);
    } else {
        frame += char(0x80 | 127);
        for (int i = 7; i >= 0; --i) frame += char((uint64_t(text.size()) >> (8 * i)) & 0xFF);
    }
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (size_t i = 0; i < text.size(); ++i) frame += char(text[i] ^ mask[i % 4]);
    return ::send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

bool BenchWsClient::readExact(void* out, size_t n, int timeoutMs) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        pollfd pfd{m_fd, POLLIN, 0};
        // The time-out restarts with each chunk, so a slow but steady sender can take longer than
        // timeoutMs in total.
        if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
        const ssize_t got = ::recv(m_fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool BenchWsClient::receive(std::string& text, int timeoutMs) {
    text.clear();
    for (;;) {
        uint8_t head[2];
        if (!readExact(head, 2, timeoutMs)) return false;
        uint64_t length = head[1] & 0x7F;
        if (length == 126 || length == 127) {
            uint8_t ext[8];
            const size_t n = length == 126 ? 2 : 8;
            if (!readExact(ext, n, timeoutMs)) return false;
            length = 0;
            for (size_t i = 0; i < n; ++i) length = (length << 8) | ext[i];
        }
        // Checked before the payload is allocated, so a bogus length cannot ask for more than 64
        // MiB.
        if (length > (64u << 20)) return false;
        std::string payload(length, '\0');
        if (length && !readExact(payload.data(), length, timeoutMs)) return false;
        const int opcode = head[0] & 0x0F;
        if (opcode == 0x8) return false;
        // The server hangs up on a client that leaves its pings unanswered (20 s), as a browser
        // would not.
        if (opcode == 0x9) {
            if (!sendFrame(0xA, payload)) return false;
            continue;
        }
        if (opcode == 0xA) continue;
        text += payload;
        // The top bit ends the message. Without it the next frame's payload is appended, and pings
        // or pongs in between leave the text untouched.
        if (head[0] & 0x80) return true;
    }
}
