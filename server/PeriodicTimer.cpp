/*
 * Runs the task on a detached thread; stop() raises a flag and waits until that thread reports its
 * end.
 */
#include "server/PeriodicTimer.h"

#include <thread>

#include "platform/Clock.h"

void PeriodicTimer::start(uint32_t intervalMs, std::function<void()> task) {
    if (!m_expired) return;
    m_expired = false;
    std::thread([this, intervalMs, task = std::move(task)] {
        // Read only before each sleep, so a stop during the sleep still lets the task run once
        // more.
        while (!m_tryToExpire) {
            platform::Clock::sleepMs(intervalMs);
            task();
        }
        std::lock_guard<std::mutex> lk(m_mutex);
        m_expired = true;
        m_expiredCv.notify_one();
    }).detach();
}

void PeriodicTimer::stop() {
    if (m_expired || m_tryToExpire) return;
    m_tryToExpire = true;
    std::unique_lock<std::mutex> lk(m_mutex);
    m_expiredCv.wait(lk, [this] { return m_expired.load(); });
    m_tryToExpire = false;
}
