/*
 * Keeps the lock's state in counters under a short-held mutex, with waiters sleeping on one
 * condition variable.
 */
#include "server/SwitchLock.h"

void SwitchLock::lock() {
    std::unique_lock<std::mutex> lk(m_lock);
    // Counted before the wait, because this count is what holds new shared takers back.
    ++m_waitingSwitches;
    m_changed.wait(lk, [this] { return !m_switching && m_shared == 0; });
    --m_waitingSwitches;
    m_switching = true;
}

bool SwitchLock::try_lock() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_switching || m_shared > 0 || m_waitingSwitches > 0) return false;
    m_switching = true;
    return true;
}

void SwitchLock::unlock() {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_switching = false;
    }
    m_changed.notify_all();
}

void SwitchLock::lock_shared() {
    std::unique_lock<std::mutex> lk(m_lock);
    ++m_waitingShared;
    // With several switches waiting, shared takers stay out until the last of them has had its
    // turn.
    m_changed.wait(lk, [this] { return !m_switching && m_waitingSwitches == 0; });
    --m_waitingShared;
    ++m_shared;
}

void SwitchLock::unlock_shared() {
    bool last;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        last = --m_shared == 0;
    }
    // Earlier releases cannot let a switch in, as it needs the count at zero.
    if (last) m_changed.notify_all();
}

bool SwitchLock::switchWaiting() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_waitingSwitches > 0;
}

bool SwitchLock::sharedWaiting() {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_waitingShared > 0;
}
