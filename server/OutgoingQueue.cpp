/*
 * Holds framed texts per connection between the threads that push and the service thread that
 * writes. A push frames the text, appends it under the send mutex and, when a connection is newly
 * listed in m_wake, calls the waker after releasing the mutex. The service thread fetches that
 * list with takeWake() and draws texts one at a time with takeFront(). An overflow empties the
 * queue and lists the connection for closing, but its entry stays until close().
 */
#include "server/OutgoingQueue.h"

#include "platform/Clock.h"
#include "server/ReplySink.h"
#include "unit/log/Log.h"

void OutgoingQueue::lock() {
    while (!m_sendMutex.wait(platform::Clock::scaled(kLockWaitMs))) {
        QV_LOG_ERROR << "send queue busy, waiting again";
    }
}

void OutgoingQueue::open(void* connection) {
    lock();
    outgoingMessages[connection];
    m_sendMutex.release();
}

size_t OutgoingQueue::close(void* connection) {
    std::deque<std::string> dropped;  // freed outside the lock
    size_t bytes = 0;
    lock();
    if (auto it = outgoingMessages.find(connection); it != outgoingMessages.end()) {
        dropped.swap(it->second.texts);
        // The text handed out by the last takeFront() has left bytes but is still counted in
        // m_held, so writing is added to release both.
        bytes = it->second.bytes + it->second.writing;
        outgoingMessages.erase(it);
        if (m_held) m_held->remove(connection, bytes);
    }
    m_sendMutex.release();
    return bytes;
}

void OutgoingQueue::append(void* connection, Pending& pending, std::string framed) {
    if (pending.overflowed) return;
    // Framing counts: a text of 5 characters takes 16 + 5 + 1 = 22 bytes. Reaching a bound exactly
    // is allowed, and the text being written is not included.
    if (pending.bytes + framed.size() > m_maxBytes || pending.texts.size() + 1 > m_maxTexts) {
        QV_LOG_ERROR << "connection " << reinterpret_cast<uintptr_t>(connection) << " does not read: "
                     << pending.texts.size() << " texts, " << pending.bytes
                     << " bytes waiting; its queue is dropped and the connection closed";
        std::deque<std::string>().swap(pending.texts);
        // Only the waiting bytes leave the count here; those in writing stay until the next take
        // or close() removes them.
        if (m_held) m_held->remove(connection, pending.bytes);
        pending.bytes = 0;
        pending.overflowed = true;
        m_wake.overflowed.push_back(connection);
        return;
    }
    const size_t size = framed.size();
    pending.texts.push_back(std::move(framed));
    pending.bytes += size;
    if (m_held) m_held->add(connection, size);
    // One listing covers further pushes until takeWake() clears woken, so a burst does not wake
    // the service thread for each text.
    if (!pending.woken) {
        pending.woken = true;
        m_wake.writable.push_back(connection);
    }
}

void OutgoingQueue::push(void* connection, const char* text, int length) {
    if (!text || length < 0) return;
    std::string framed(kHeadRoom, '\0');
    framed.append(text, static_cast<size_t>(length));
    framed.push_back('\0');
    bool wake = false;
    lock();
    const size_t overflowedBefore = m_wake.overflowed.size();
    const size_t writableBefore = m_wake.writable.size();
    if (connection == everyConnection()) {
        for (auto& [c, pending] : outgoingMessages) append(c, pending, framed);
    } else if (auto it = outgoingMessages.find(connection); it != outgoingMessages.end()) {
        append(connection, it->second, std::move(framed));  // a reply of megabytes is not copied again
    }
    // Read under the mutex, since takeWake() on another thread may empty both lists as soon as it
    // is released.
    wake = m_wake.overflowed.size() != overflowedBefore || m_wake.writable.size() != writableBefore;
    m_sendMutex.release();
    if (wake && m_waker) m_waker();
}

OutgoingQueue::Take OutgoingQueue::takeFront(void* connection, std::string& framed, bool& more) {
    if (!m_sendMutex.wait(platform::Clock::scaled(kLockWaitMs))) {
        QV_LOG_ERROR << "send queue busy, write deferred";
        more = true;
        return Take::Busy;
    }
    Take result = Take::Empty;
    more = false;
    if (auto it = outgoingMessages.find(connection); it != outgoingMessages.end()) {
        Pending& p = it->second;
        // The library asks for more only once it has written the text taken before.
        size_t done = p.writing;
        p.writing = 0;
        // Empty texts are dropped, as they carry nothing to write.
        while (!p.texts.empty() && p.texts.front().size() <= kHeadRoom + 1) {
            p.bytes -= p.texts.front().size();
            done += p.texts.front().size();
            p.texts.pop_front();
        }
        if (!p.texts.empty()) {
            framed = std::move(p.texts.front());
            p.texts.pop_front();
            p.bytes -= framed.size();
            p.writing = framed.size();
            result = Take::Taken;
        }
        more = !p.texts.empty();
        // Removes the text written before plus the empty ones dropped now; the text just taken
        // stays counted.
        if (m_held) m_held->remove(connection, done);
    }
    m_sendMutex.release();
    return result;
}

OutgoingQueue::Wake OutgoingQueue::takeWake() {
    platform::MutexLock lk(m_sendMutex);
    Wake wake;
    std::swap(wake, m_wake);
    // woken is cleared in the same locked section that hands out the list, so a later push lists
    // the connection again. A listed connection may have been closed since, hence the lookup.
    for (void* c : wake.writable) {
        if (auto it = outgoingMessages.find(c); it != outgoingMessages.end()) it->second.woken = false;
    }
    return wake;
}

size_t OutgoingQueue::texts(void* connection) {
    platform::MutexLock lk(m_sendMutex);
    auto it = outgoingMessages.find(connection);
    return it == outgoingMessages.end() ? 0 : it->second.texts.size();
}

size_t OutgoingQueue::waiting() {
    platform::MutexLock lk(m_sendMutex);
    size_t n = 0;
    for (const auto& [connection, pending] : outgoingMessages) n += pending.texts.size();
    return n;
}

size_t OutgoingQueue::bytes(void* connection) {
    platform::MutexLock lk(m_sendMutex);
    auto it = outgoingMessages.find(connection);
    return it == outgoingMessages.end() ? 0 : it->second.bytes;
}
