#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Runs a task on its own thread every interval; the first run comes one interval after start.
// stop() returns after the current sleep and task.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer() { stop(); }
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Does nothing while a timer thread runs.
    void start(uint32_t intervalMs, std::function<void()> task);
    void stop();

private:
    std::atomic<bool> m_expired{true};
    std::atomic<bool> m_tryToExpire{false};
    std::mutex m_mutex;
    std::condition_variable m_expiredCv;
};
