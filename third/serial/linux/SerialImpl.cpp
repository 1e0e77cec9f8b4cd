// The termios side of the serial port: the only file that talks to the OS.
#include "third/serial/SerialImpl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/PortResolver.h"

#define THROW_IO(text) throw IOException(__FILE__, __LINE__, (text))
#define THROW_IO_ERRNO(text, err) throw IOException(__FILE__, __LINE__, (text), (err))

namespace serial {
namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
// The kernel's "ioctl not supported" number as a few drivers leak it to user space.
constexpr int ENOIOCTLCMD_FALLBACK = 515;

struct BaudRow {
    uint32_t rate;
    speed_t code;
};

const BaudRow kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

uint64_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Milliseconds left until deadline for poll (-1: no deadline).
int pollWait(uint64_t deadline, bool unlimited) {
    if (unlimited) return -1;
    uint64_t now = nowMs();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

}  // namespace

Serial::SerialImpl::SerialImpl(const std::string& port, uint32_t baudrate, int byteSize, int parity, int stopBits,
                               int flowControl)
    : m_port(port), m_baudrate(baudrate), m_parity(parity), m_byteSize(byteSize), m_stopBits(stopBits),
      m_flowControl(flowControl) {
    if (!m_port.empty()) open();
}

Serial::SerialImpl::~SerialImpl() {
    if (m_fd >= 0) ::close(m_fd);  // a failing close must not escape the destructor
}

void Serial::SerialImpl::open() {
    openDevice();
    try {
        applyLineSettings();
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

void Serial::SerialImpl::openDevice() {
    std::optional<std::string> path = platform::resolveComPort(m_port);
    if (!path) THROW_IO_ERRNO("Specified port, " + m_port + ", does not exist.", ENOENT);
    int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENODEV || err == ENXIO)
            THROW_IO_ERRNO("Specified port, " + m_port + ", does not exist.", err);
        THROW_IO_ERRNO("Unknown error opening the serial port: " + std::to_string(err), err);
    }
    m_fd = fd;
    ::ioctl(m_fd, TIOCEXCL);  // like the exclusive open of a COM port; refused on some devices, harmless
}

void Serial::SerialImpl::applyLineSettings() {
    termios tio{};
    if (tcgetattr(m_fd, &tio) != 0) THROW_IO_ERRNO("Error getting the serial port state.", errno);

    const BaudRow* baud = nullptr;
    for (const auto& row : kBaudRates) {
        if (row.rate == m_baudrate) baud = &row;
    }
    if (!baud) THROW_IO_ERRNO("Error setting serial port settings.", EINVAL);

    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (m_byteSize < 5 || m_byteSize > 8) throw std::invalid_argument("invalid char len");
    if (m_stopBits < 1 || m_stopBits > 3) throw std::invalid_argument("invalid stop bit");
    if (m_parity < 0 || m_parity > 4) throw std::invalid_argument("invalid parity");

    // Raw line: the frames carry any byte value (0x03 starts the connect frame; 0x0D, 0x0A, 0x11
    // and 0x13 occur in data), so nothing may be interpreted, translated or echoed.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | kSizes[m_byteSize - 5];
    if (m_stopBits != 1) tio.c_cflag |= CSTOPB;  // one and a half has no termios form: two
    switch (m_parity) {
        case 1: tio.c_cflag |= PARENB | PARODD; break;
        case 2: tio.c_cflag |= PARENB; break;
        case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 4: tio.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    if (m_parity != 0) tio.c_iflag |= INPCK;
    if (m_flowControl == 1) tio.c_iflag |= IXON | IXOFF;
    if (m_flowControl == 2) tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;  // reads are timed with poll
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, baud->code);
    cfsetospeed(&tio, baud->code);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) THROW_IO_ERRNO("Error setting serial port settings.", errno);
}

size_t Serial::SerialImpl::bytesWaiting() {
    if (m_fd < 0) throw PortNotOpenedException("Serial::available");
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) THROW_IO_ERRNO("Error reading the input queue.", errno);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void Serial::SerialImpl::setModemLines(bool dtr, bool rts) {
    if (m_fd < 0) throw PortNotOpenedException("Serial::setModemLines");
    int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int drop = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    for (auto [request, bits] : {std::pair{TIOCMBIS, raise}, std::pair{TIOCMBIC, drop}}) {
        if (bits == 0 || ::ioctl(m_fd, request, &bits) == 0) continue;
        // A pseudo-terminal or a USB printer has no modem lines: nothing to drive.
        if (errno == ENOTTY || errno == EINVAL || errno == ENOIOCTLCMD_FALLBACK) continue;
        THROW_IO_ERRNO("Error setting the modem lines.", errno);
    }
}

void Serial::SerialImpl::close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) THROW_IO("Error while closing serial port: " + std::to_string(errno));
}

void Serial::SerialImpl::setTimeout(const Timeout& timeout) { m_timeout = timeout; }

// The read time-out semantics of a COM port: the read ends when n bytes are there or the total
// time-out (constant + multiplier x n) has run out. An all-unlimited inter-byte value with zero
// totals returns at once with what is buffered; zero totals otherwise wait without limit. A
// finite inter-byte gap ends the read once bytes have come and the line then stays quiet.
size_t Serial::SerialImpl::read(uint8_t* buffer, size_t n) {
    if (m_fd < 0) throw PortNotOpenedException("Serial::read");
    if (n == 0) return 0;
    const Timeout t = m_timeout;
    const bool immediate = t.interByteTimeout == kNoLimit && t.readTimeoutConstant == 0 && t.readTimeoutMultiplier == 0;
    const uint64_t total = uint64_t(t.readTimeoutConstant) + uint64_t(t.readTimeoutMultiplier) * n;
    const bool unlimited = !immediate && total == 0;
    const bool gapLimited = t.interByteTimeout != 0 && t.interByteTimeout != kNoLimit;
    const uint64_t deadline = nowMs() + total;
    size_t got = 0;
    while (got < n) {
        int wait = immediate ? 0 : pollWait(deadline, unlimited);
        if (gapLimited && got > 0) {
            int gap = static_cast<int>(t.interByteTimeout);
            wait = (wait < 0 || gap < wait) ? gap : wait;
        }
        pollfd p{m_fd, POLLIN, 0};
        int r = ::poll(&p, 1, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            THROW_IO("Error while reading from the serial port: " + std::to_string(errno));
        }
        if (r == 0) break;  // time-out
        if (!(p.revents & POLLIN)) THROW_IO("Error while reading from the serial port: " + std::to_string(EIO));
        ssize_t k = ::read(m_fd, buffer + got, n - got);
        if (k < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            THROW_IO("Error while reading from the serial port: " + std::to_string(errno));
        }
        if (k == 0) break;  // the device went away
        got += static_cast<size_t>(k);
        if (immediate) continue;  // drain what is buffered, then the zero-wait poll ends it
    }
    return got;
}

size_t Serial::SerialImpl::write(const uint8_t* data, size_t n) {
    if (m_fd < 0) throw PortNotOpenedException("Serial::write");
    const uint64_t total = uint64_t(m_timeout.writeTimeoutConstant) + uint64_t(m_timeout.writeTimeoutMultiplier) * n;
    const bool unlimited = total == 0;
    const uint64_t deadline = nowMs() + total;
    size_t done = 0;
    while (done < n) {
        ssize_t k = ::write(m_fd, data + done, n - done);
        if (k > 0) {
            done += static_cast<size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno != EAGAIN) THROW_IO("Error while writing to the serial port: " + std::to_string(errno));
        pollfd p{m_fd, POLLOUT, 0};
        int r = ::poll(&p, 1, pollWait(deadline, unlimited));
        if (r < 0 && errno != EINTR) THROW_IO("Error while writing to the serial port: " + std::to_string(errno));
        if (r == 0) break;  // write time-out: what went out so far
    }
    return done;
}

}  // namespace serial
