#pragma once
#include <string>

namespace platform {

// Stands in for the named "Global\<program>" mutex that keeps a second copy of a program from
// running: an exclusive lock on a lock file. Held until release() or the end of the process
// (the system drops it then, also after a crash).
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on path without waiting. False when another process holds it, or the file
    // cannot be opened (then errorNumber holds errno; a held lock leaves it 0).
    bool acquire(const std::string& path, int* errorNumber = nullptr);
    void release();
    // "<program folder>/<program file name>.lock"
    static std::string pathForProgram();

private:
    int m_fd = -1;
};

}  // namespace platform
