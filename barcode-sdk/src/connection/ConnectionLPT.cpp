// The parallel port: a character device (a port map "LPT<n>" line, else /dev/lp<n-1>) opened for
// reading and writing, with poll time-outs in place of the port's time-out record.
#include "valdric/ConnectionLPT.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "connection/ConnectionIo.h"
#include "core/SdkLog.h"
#include "platform/Clock.h"
#include "platform/PortResolver.h"

using namespace bsdk;

namespace {

constexpr const char* kCls = "ConnectionLPT";

}  // namespace

ConnectionLPT::ConnectionLPT(tagPortInfoLPT* record) {
    logIn(kCls, kCls);
    if (record) m_record = *record;
    logOut(kCls, kCls);
}

// Closes the descriptor directly, without the flag change and log lines of disconnect.
ConnectionLPT::~ConnectionLPT() {
    logIn(kCls, "~ConnectionLPT");
    if (m_fd >= 0) ::close(m_fd);
}

void ConnectionLPT::discoverDevice(char*, unsigned int, unsigned int*) { logIn(kCls, "discoverDevice"); }

void ConnectionLPT::connect(tagPortInfo* record) {
    const char* op = "connect";
    logIn(kCls, op);
    // Closing comes before the checks on the new record, so a wrong port type or name leaves the
    // connection closed.
    if (m_connected) disconnect();
    if (record) {
        if (record->portType != PORT_TYPE_LPT) failCode(kCls, op, 2);
        m_record = record->info.lpt;
    }
    const std::string name = io::fieldText(kCls, op, "PortName", m_record.portName, sizeof m_record.portName, 8);
    auto path = platform::resolveLptPort(name);
    // O_NONBLOCK keeps later reads and writes from blocking, which leaves all waiting to poll and
    // its time-outs. O_CLOEXEC keeps the descriptor out of programs started by this process. A
    // name that resolves to no path ends in the same code 1 as a failed open.
    int fd = path ? ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) fail(kCls, op, "CreateFile failed.", 1);
    m_fd = fd;
    m_readConstant = 3000;
    m_writeConstant = 3000;
    setConnectedFlag(1);
    logOut(kCls, op);
}

// Returns 0 both for a closed port and when nothing came within waitMs; only a failing device
// raises code 3. The direct, gather and discard reads all go through here and differ only in the
// wait they pass.
unsigned int ConnectionLPT::readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) {
    if (m_fd < 0) return 0;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    // A signal can interrupt poll without anything being wrong with the device, so the call is
    // repeated.
    do {
        r = ::poll(&p, 1, static_cast<int>(waitMs));
    } while (r < 0 && errno == EINTR);
    if (r < 0) fail(kCls, "read", "ReadFile failed.", 3);
    if (r == 0) return 0;
    if (!(p.revents & POLLIN)) fail(kCls, "read", "ReadFile failed.", 3);  // the device went away
    ssize_t n = ::read(m_fd, buffer, max);
    if (n < 0) {
        // Even after poll reported input, a non-blocking read may find none; that counts as
        // nothing yet, not as an error.
        if (errno == EAGAIN || errno == EINTR) return 0;
        fail(kCls, "read", "ReadFile failed.", 3);
    }
    return static_cast<unsigned int>(n);
}

void ConnectionLPT::read(unsigned char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "read";
    logIn(kCls, op);
    io::checkRead(kCls, m_fd >= 0, buffer, length);
    *length = 0;
    if (size > 0) {
        // The first read waits up to m_readConstant. The second waits no further, because
        // directRead has already paused 100 ms before it. If both bring nothing, the read fails
        // with code 3.
        auto first = [&](unsigned char* b, unsigned int max) { return readWaiting(b, max, m_readConstant); };
        auto again = [&](unsigned char* b, unsigned int max) { return readWaiting(b, max, 0); };
        io::directRead(kCls, buffer, size, length, first, again, true);
    } else {
        // Short polls of 20 ms let gatherRead check its quiet window and deadline often. These use
        // m_readTimeout, while the direct read uses m_readConstant.
        io::gatherRead(buffer, gatherRoom(), length, m_readTimeout, 1024,
                       [&](unsigned char* b, unsigned int max) { return readWaiting(b, max, 20); },
                       [&] { gatherOverflowed(kCls); });
    }
    io::waitMs(m_waitAfterRead);
    logOut(kCls, op);
}

void ConnectionLPT::write(const char* file_path) { io::writeFile(*this, kCls, m_fd >= 0, file_path, m_waitAfterWrite); }

void ConnectionLPT::write(const unsigned char* data, unsigned int size, unsigned int* length) {
    const char* op = "write";
    logIn(kCls, op);
    io::checkWrite(kCls, m_fd >= 0, data, size, length);
    io::writePieces(kCls, data, size, length, [&](const unsigned char* piece, unsigned int n) -> unsigned int {
        // The deadline belongs to one piece, not to the whole write: 4096 bytes go out as four
        // pieces, each with its own m_writeConstant of waiting.
        const uint64_t deadline = platform::Clock::tickMs() + m_writeConstant;
        unsigned int done = 0;
        while (done < n) {
            // The device may take only part of a piece, so done moves on by what was accepted and
            // the loop offers the remainder.
            ssize_t k = ::write(m_fd, piece + done, n - done);
            if (k > 0) {
                done += static_cast<unsigned int>(k);
                continue;
            }
            if (k < 0 && errno == EINTR) continue;
            if (k < 0 && errno != EAGAIN) break;  // a printer that went away: the piece is short
            const uint64_t now = platform::Clock::tickMs();
            pollfd p{m_fd, POLLOUT, 0};
            // The poll gets only the time left until the deadline. Giving up returns a short
            // count, which writePieces turns into code 3.
            if (now >= deadline || ::poll(&p, 1, static_cast<int>(deadline - now)) <= 0) break;
        }
        return done;
    });
    io::waitMs(m_waitAfterWrite);
    logOut(kCls, op);
}

void ConnectionLPT::getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) {
    logIn(kCls, "getConnectionInfo");
    char text[256];
    // Takes at most eight characters of the name, which bounds the read when the field has no
    // terminator.
    std::snprintf(text, sizeof text, "PortName:%.8s", m_record.portName);
    io::connectionInfo(kCls, text, buffer, size, length);
    logOut(kCls, "getConnectionInfo");
}

void ConnectionLPT::setReadTimeout(unsigned int ms) {
    // Sets two values: m_readConstant for direct reads here, and m_readTimeout, through
    // io::setTimeout, for gather reads and for the bound of discardInput.
    io::setTimeout(kCls, "setReadTimeout", m_fd >= 0, ms, m_readTimeout, [&] { m_readConstant = ms; });
}

void ConnectionLPT::setWriteTimeout(unsigned int ms) {
    io::setTimeout(kCls, "setWriteTimeout", m_fd >= 0, ms, m_writeTimeout, [&] { m_writeConstant = ms; });
}

void ConnectionLPT::disconnect() {
    logIn(kCls, "disconnect");
    if (m_fd >= 0) ::close(m_fd);
    // Marks the port as closed. With the old number left in place, the destructor would close it a
    // second time, when it might already belong to another open file.
    m_fd = -1;
    setConnectedFlag(0);
    logOut(kCls, "disconnect");
}
