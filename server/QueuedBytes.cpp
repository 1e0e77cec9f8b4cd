/*
 * Keeps a running total of bytes held per connection and marks the largest holders for closing
 * once the total passes the bound. add() does the marking and then calls the waker, and
 * takeNamed() hands the marked connections over. One mutex guards the map, both totals, the
 * pending list and the waker.
 */
#include "server/QueuedBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "unit/log/Log.h"

size_t QueuedBytes::boundFromEnvironment() {
    const char* text = std::getenv(kBoundVariable);
    // Requiring a leading digit keeps out the blanks and signs strtoull would accept; "-1" would
    // otherwise wrap to a huge value.
    if (!text || *text < '0' || *text > '9') return kDefaultBound;
    char* end = nullptr;
    errno = 0;
    const unsigned long long mib = std::strtoull(text, &end, 10);
    // At most a terabyte: beyond it the shift would wrap.
    if (errno != 0 || *end != '\0' || mib == 0 || mib > (1ull << 20)) return kDefaultBound;
    return static_cast<size_t>(mib) << 20;
}

void QueuedBytes::setWaker(std::function<void()> waker) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_waker = std::move(waker);
}

bool QueuedBytes::nameLargest() {
    // With a bound of 100 and connections holding 60 and 50, the 60 is named; the remaining 50
    // fits, so naming stops.
    if (m_total - m_namedBytes <= m_bound) return false;
    auto largest = m_held.end();
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (!it->second.named && (largest == m_held.end() || it->second.bytes > largest->second.bytes)) largest = it;
    }
    if (largest == m_held.end()) return false;
    largest->second.named = true;
    m_namedBytes += largest->second.bytes;
    m_named.push_back({largest->first, largest->second.bytes});
    QV_LOG_ERROR << "clients hold " << m_total << " bytes, over the bound of all clients (" << m_bound
                 << "): closing the connection holding the most, " << largest->second.bytes << " bytes";
    return true;
}

void QueuedBytes::add(void* connection, size_t bytes) {
    if (bytes == 0) return;
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        Held& h = m_held[connection];
        h.bytes += bytes;
        m_total += bytes;
        // A named connection may still grow; counting that here keeps its bytes from getting
        // others named.
        if (h.named) m_namedBytes += bytes;
        bool named = false;
        while (nameLargest()) named = true;
        // Copied under the lock but called after it is released, so the waker can call takeNamed()
        // without deadlock.
        if (named) waker = m_waker;
    }
    if (waker) waker();
}

void QueuedBytes::remove(void* connection, size_t bytes) {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_held.find(connection);
    if (it == m_held.end()) return;
    Held& h = it->second;
    const size_t given = std::min(bytes, h.bytes);
    h.bytes -= given;
    m_total -= given;
    if (h.named) m_namedBytes -= given;
    // Erasing also drops the named mark, though an entry already in m_named stays until taken.
    if (h.bytes == 0) m_held.erase(it);
}

std::vector<QueuedBytes::Named> QueuedBytes::takeNamed() {
    std::lock_guard<std::mutex> lk(m_lock);
    std::vector<Named> out;
    out.swap(m_named);
    return out;
}

size_t QueuedBytes::total() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_total;
}

size_t QueuedBytes::held(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_held.find(connection);
    return it == m_held.end() ? 0 : it->second.bytes;
}
