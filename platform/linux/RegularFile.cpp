#include "platform/RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

RegularFile::Result fromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return RegularFile::Result::Missing;
    default:
        return RegularFile::Result::Unreadable;
    }
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

RegularFile::Result RegularFile::read(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& data) {
    data.clear();
    if (path.empty() || path.find('\0') != std::string::npos) return Result::Missing;
    // Look before opening: opening a FIFO would wait for a writer, opening a device may act on it.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return fromErrno(errno);
    if (!S_ISREG(before.st_mode)) return Result::NotRegular;
    if (before.st_size > maxBytes) return Result::TooLarge;

    // O_NONBLOCK keeps the open from waiting should the name be swapped for a FIFO meanwhile.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return fromErrno(errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return Result::ReadFailed;
    if (!S_ISREG(opened.st_mode)) return Result::NotRegular;
    if (opened.st_size > maxBytes) return Result::TooLarge;

    // The file may grow while it is read: read at most one byte beyond the bound to see it.
    std::vector<uint8_t> bytes(static_cast<size_t>(opened.st_size));
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (static_cast<int64_t>(bytes.size()) > maxBytes) return Result::TooLarge;
            bytes.resize(bytes.size() + (bytes.size() < 65536 ? 4096 : bytes.size() / 2));
        }
        const size_t want = bytes.size() - got;
        const ssize_t n = ::read(fd.get(), bytes.data() + got, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Result::ReadFailed;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (static_cast<int64_t>(got) > maxBytes) return Result::TooLarge;
    bytes.resize(got);
    data = std::move(bytes);
    return Result::Ok;
}

}  // namespace platform
