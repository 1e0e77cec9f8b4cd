/*
 * A recursive mutex with a timed wait: m_lock guards the owner and the depth, and waiters sleep on
 * m_freed until the depth is 0.
 */
#include "platform/Mutex.h"

#include <chrono>

namespace platform {

bool Mutex::wait(uint32_t timeoutMs) {
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lk(m_lock);
    // The owner only deepens its hold, so each successful wait needs its own release.
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        return true;
    }
    auto isFree = [this] { return m_depth == 0; };
    if (timeoutMs == kInfinite) {
        m_freed.wait(lk, isFree);
    } else if (!m_freed.wait_for(lk, std::chrono::milliseconds(timeoutMs), isFree)) {
        return false;
    }
    m_owner = self;
    m_depth = 1;
    return true;
}

bool Mutex::release() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_depth == 0 || m_owner != std::this_thread::get_id()) return false;
    if (--m_depth == 0) {
        m_owner = std::thread::id();
        // One waiter is enough, since only one thread can take the freed mutex.
        m_freed.notify_one();
    }
    return true;
}

bool Mutex::heldByCaller() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_depth > 0 && m_owner == std::this_thread::get_id();
}

}  // namespace platform
