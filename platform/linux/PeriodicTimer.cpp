/*
 * Runs a task on a thread of its own at a fixed interval until stop() sets m_stopping, wakes the
 * thread and joins it.
 */
#include "platform/PeriodicTimer.h"

#include <chrono>

#include "platform/Clock.h"

namespace platform {

void PeriodicTimer::start(uint32_t intervalMs, std::function<void()> task) {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_thread.joinable()) return;
    m_stopping = false;
    m_thread = std::thread([this, intervalMs, task = std::move(task)] {
        const auto interval = std::chrono::milliseconds(Clock::scaled(intervalMs));
        auto next = std::chrono::steady_clock::now() + interval;
        std::unique_lock<std::mutex> lk(m_mutex);
        while (!m_wake.wait_until(lk, next, [this] { return m_stopping; })) {
            lk.unlock();
            task();
            lk.lock();
            // A task that overran its interval is not run again to catch up.
            const auto now = std::chrono::steady_clock::now();
            next += interval;
            // With an interval of 100 ms, a run ending 250 ms past its due time sets the next one
            // 100 ms after that end.
            if (next <= now) next = now + interval;
        }
    });
}

void PeriodicTimer::stop() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!m_thread.joinable()) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without m_mutex, which the thread must retake before it can leave its loop.
    m_thread.join();
}

}  // namespace platform
