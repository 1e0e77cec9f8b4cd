#pragma once
// A pseudo-terminal pair standing in for a printer on a serial line: the code under test opens
// the slave path like a COM port, the test plays the printer on the master side.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class PtyPair {
public:
    PtyPair() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) throw std::runtime_error("no pty");
        char name[128] = {};
        if (ptsname_r(m_master, name, sizeof name) != 0) throw std::runtime_error("no pty name");
        m_slavePath = name;
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int master() const { return m_master; }
    void closeMaster() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }

    void send(const std::vector<uint8_t>& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t k = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (k <= 0) throw std::runtime_error("pty write failed");
            done += static_cast<size_t>(k);
        }
    }

    // Collects bytes from the master until want bytes came or the line was quiet for quietMs.
    std::vector<uint8_t> receive(size_t want, int quietMs = 200) const {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        while (out.size() < want) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) break;
            ssize_t k = ::read(m_master, buf, sizeof buf);
            if (k <= 0) break;
            out.insert(out.end(), buf, buf + k);
        }
        return out;
    }

private:
    int m_master = -1;
    std::string m_slavePath;
};
