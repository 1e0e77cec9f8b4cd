#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Stands in for the Windows thread timers: runs a task on its own thread every interval (after
// the clock's time scale), on a steady-clock schedule (a slow task does not shift the later ticks); the first run comes one
// interval after start. stop() wakes the thread at once and returns after a running task ends;
// it must not be called from the task itself.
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
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace platform
