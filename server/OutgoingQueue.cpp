#include "server/OutgoingQueue.h"

#include "platform/Clock.h"
#include "unit/log/Log.h"

void OutgoingQueue::push(void* connection, const char* text, int length) {
    if (!text || length < 0) return;
    std::string framed(kHeadRoom, '\0');
    framed.append(text, static_cast<size_t>(length));
    framed.push_back('\0');
    while (!m_sendMutex.wait(platform::Clock::scaled(kLockWaitMs))) {
        QV_LOG_ERROR << "send queue busy, waiting again";
    }
    m_texts.push_back(std::move(framed));
    if (connection) m_wakeTarget = connection;
    m_sendMutex.release();
    if (m_waker) m_waker();
}

OutgoingQueue::Take OutgoingQueue::takeFront(std::string& framed, bool& more) {
    if (!m_sendMutex.wait(platform::Clock::scaled(kLockWaitMs))) {
        QV_LOG_ERROR << "send queue busy, write deferred";
        more = true;
        return Take::Busy;
    }
    Take result = Take::Empty;
    // Empty texts are dropped, as they carry nothing to write.
    while (!m_texts.empty() && m_texts.front().size() <= kHeadRoom + 1) m_texts.pop_front();
    if (!m_texts.empty()) {
        framed = std::move(m_texts.front());
        m_texts.pop_front();
        result = Take::Taken;
    }
    more = !m_texts.empty();
    m_sendMutex.release();
    return result;
}

void* OutgoingQueue::takeWakeTarget() {
    platform::MutexLock lock(m_sendMutex);
    void* target = m_wakeTarget;
    m_wakeTarget = nullptr;
    return target;
}

bool OutgoingQueue::empty() {
    platform::MutexLock lock(m_sendMutex);
    return m_texts.empty();
}
