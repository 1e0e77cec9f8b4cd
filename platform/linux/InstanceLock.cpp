/*
 * Keeps a program to one running instance by holding a non-blocking flock on a lock file, whose
 * path is built from the runtime directory and the program's own file name.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/DynamicLibrary.h"

namespace platform {

bool InstanceLock::acquire(const std::string& path, int* errorNumber) {
    if (errorNumber) *errorNumber = 0;
    if (m_fd >= 0) return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errorNumber) *errorNumber = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may change errno.
        const int err = errno;
        ::close(fd);
        // EWOULDBLOCK leaves errorNumber at 0, so false with 0 means another holder has the lock,
        // while any other number is a real failure.
        if (errorNumber && err != EWOULDBLOCK) *errorNumber = err;
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release() {
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

std::string InstanceLock::runtimeDir() {
    const char* forced = std::getenv("QV_RUNTIME_DIR");
    if (forced && *forced) return forced;
    if (::geteuid() == 0) return "/run";
    const char* user = std::getenv("XDG_RUNTIME_DIR");
    return user && *user ? user : "";
}

std::string InstanceLock::pathForProgram() {
    const std::string dir = runtimeDir();
    if (dir.empty()) return "";
    const std::string program = DynamicLibrary::programPath();
    return dir + "/" + program.substr(program.rfind('/') + 1) + ".lock";
}

}  // namespace platform
