#pragma once
// The host end of a simulated printer's terminal, opened the plain way (open and termios), so the
// simulator is checked without the library's own serial port.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim::test {

class RawHost {
public:
    explicit RawHost(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        if (m_fd < 0 || tcgetattr(m_fd, &tio) != 0) throw std::runtime_error("cannot open " + path);
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~RawHost() { ::close(m_fd); }
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    void write(const Bytes& b) {
        size_t done = 0;
        while (done < b.size()) {
            ssize_t n = ::write(m_fd, b.data() + done, b.size() - done);
            if (n <= 0) throw std::runtime_error("write failed");
            done += size_t(n);
        }
    }

    // Reads until count bytes arrived or timeoutMs passed.
    Bytes read(size_t count, int timeoutMs) {
        Bytes out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0 || !waitReadable(left)) break;
            uint8_t buf[512];
            ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, count - out.size()));
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    // Everything that arrives until quietMs pass without a byte.
    Bytes readQuiet(int quietMs) {
        Bytes out;
        uint8_t buf[512];
        while (waitReadable(quietMs)) {
            ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    // Writes a request and reads an answer of the expected length, then makes sure that nothing
    // else follows it.
    Bytes exchange(const Bytes& request, size_t answerBytes) {
        write(request);
        Bytes a = read(answerBytes, 2000);
        Bytes extra = readQuiet(30);
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }

private:
    bool waitReadable(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
    }
    int m_fd;
};

inline Bytes hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace qvsim::test
