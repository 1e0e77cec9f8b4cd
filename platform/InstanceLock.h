#pragma once
#include <string>

namespace platform {

// Stands in for the named "Global\<program>" mutex that keeps a second copy of a program from
// running: an exclusive lock on a lock file in the runtime folder (never beside the program,
// whose folder a user's service may not write). Held until release() or the end of the process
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
    // The folder for the lock files of this user: QV_RUNTIME_DIR (tests), else /run for root,
    // else $XDG_RUNTIME_DIR; empty when a user has none.
    static std::string runtimeDir();
    // "<runtime folder>/<program file name>.lock"; empty when there is no runtime folder.
    static std::string pathForProgram();

private:
    int m_fd = -1;
};

}  // namespace platform
