#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

// A process-local mutex with the semantics the printer code was written against:
// owned by one thread, recursive, waits with a time-out, and a release by a thread
// that does not own it is refused (returns false) and changes nothing.
class Mutex {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks the calling thread up to timeoutMs (kInfinite: forever). True when the caller
    // now owns the mutex (again, if it already did: each success needs one release).
    bool wait(uint32_t timeoutMs = kInfinite);
    // Non-blocking. True when the caller owned it; then one level of ownership is given up.
    // False, with no change, when the caller does not own it.
    bool release();
    // True when the calling thread owns the mutex.
    bool heldByCaller() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    std::thread::id m_owner;
    uint32_t m_depth = 0;
};

// Scope guard: waits forever on construction, releases on destruction.
class MutexLock {
public:
    explicit MutexLock(Mutex& m) : m_mutex(m) { m_mutex.wait(); }
    ~MutexLock() { m_mutex.release(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

}  // namespace platform
