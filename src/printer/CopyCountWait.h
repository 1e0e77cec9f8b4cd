#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The handshake between a stop and the thread that counts the copies a printer prints by itself
// (the K52 family's page job): the stop waits, up to its bound, only while that thread is still
// counting, so a count that already ended (done, failed or run out part way) costs it nothing.
// The lock and the condition variable are the printer object's own; lock order: the object's
// page mutex first.
class CopyCountWait {
public:
    CopyCountWait(std::mutex& lock, std::condition_variable& ended) : m_lock(lock), m_ended(ended) {}

    // Committing thread, before the job state shows copies awaited (a stop must not see that
    // state with nobody counting yet).
    void begin() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_counting = true;
    }
    // Committing thread, once it has left the count: a waiting stop is woken.
    void end() {
        std::lock_guard<std::mutex> lk(m_lock);
        m_counting = false;
        m_ended.notify_all();
    }
    // Stop thread: blocks while the count goes on, at most ms milliseconds.
    void waitForEnd(uint32_t ms) {
        std::unique_lock<std::mutex> lk(m_lock);
        m_ended.wait_for(lk, std::chrono::milliseconds(ms), [this] { return !m_counting; });
    }

private:
    std::mutex& m_lock;
    std::condition_variable& m_ended;
    bool m_counting = false;  // under m_lock
};
