/*
 * Releases each connection's queued messages to m_start one by one, spaced by a pause and held
 * back while earlier ones run. add() queues a message; run(), on the pacer's own thread, picks the
 * connection due soonest and starts its oldest message, which counts as running until finished()
 * is called. A connection must be opened before add() accepts its messages. open(), setReady(),
 * add(), finished() and stop() change m_connections under m_lock, then wake run() to choose again.
 */
#include "server/RequestPacer.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"

RequestPacer::RequestPacer(Start start, PrinterLine* line) : m_start(std::move(start)), m_line(line) {
    m_thread = std::thread([this] { run(); });
}

RequestPacer::~RequestPacer() { stop(); }

void RequestPacer::stop() {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_stop = true;
        // run() keeps no reference into the map while m_lock is free, so the entries can go before
        // the thread ends; a late finished() finds none and returns.
        m_connections.clear();
        std::lock_guard<std::mutex> gone(m_goneLock);
        m_gone.clear();
    }
    m_cv.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void RequestPacer::setWaker(std::function<void()> waker) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_waker = std::move(waker);
}

void RequestPacer::open(void* connection, bool ready) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (m_stop) return;
        m_connections[connection].ready = ready;
    }
    m_cv.notify_all();
}

void RequestPacer::reserve(void* connection, Connection& c) {
    if (!m_line || !c.ready || c.closed) return;
    for (Waiting& w : c.waiting) {
        // A place already held is kept; after setReady() the backlog takes its places oldest
        // first.
        if (!w.place.held()) w.place = m_line->take(connection);
    }
}

void RequestPacer::setReady(void* connection) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        auto it = m_connections.find(connection);
        if (it == m_connections.end()) return;
        it->second.ready = true;
        reserve(connection, it->second);
    }
    m_cv.notify_all();
}

size_t RequestPacer::close(void* connection) {
    std::deque<Waiting> dropped;  // freed (and their places given back) outside the lock
    size_t bytes = 0;
    std::lock_guard<std::mutex> lk(m_lock);
    if (auto it = m_connections.find(connection); it != m_connections.end() && !it->second.closed) {
        Connection& c = it->second;
        dropped.swap(c.waiting);
        bytes = c.bytes;
        // The entry stays while requests run, so that finished() has a count to bring down to zero
        // and then erase.
        if (c.running > 0) {
            c.closed = true;
            c.bytes = 0;
            std::lock_guard<std::mutex> gone(m_goneLock);
            m_gone.insert(connection);
        } else {
            m_connections.erase(it);
        }
    }
    return bytes;
}

bool RequestPacer::gone(void* connection) {
    std::lock_guard<std::mutex> lk(m_goneLock);
    return m_gone.count(connection) > 0;
}

bool RequestPacer::isFull(const Connection& c) const {
    return c.waiting.size() >= kMaxWaiting || c.bytes >= kMaxWaitingBytes;
}

bool RequestPacer::add(void* connection, std::string message) {
    bool full = false;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        auto it = m_connections.find(connection);
        if (it == m_connections.end() || it->second.closed) return false;
        Connection& c = it->second;
        // Counted before the move below takes the text out of message.
        c.bytes += message.size();
        c.waiting.push_back(Waiting{std::move(message), {}});
        reserve(connection, c);
        // The message that reaches the bound is still queued: the 256th waiting one makes this
        // true.
        full = c.full = isFull(c);
    }
    m_cv.notify_all();
    return full;
}

void RequestPacer::finished(void* connection) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        auto it = m_connections.find(connection);
        if (it == m_connections.end() || it->second.running == 0) return;
        if (--it->second.running == 0 && it->second.closed) {
            m_connections.erase(it);
            std::lock_guard<std::mutex> gone(m_goneLock);
            m_gone.erase(connection);
        }
    }
    m_cv.notify_all();
}

std::vector<void*> RequestPacer::takeResumable() {
    std::lock_guard<std::mutex> lk(m_lock);
    std::vector<void*> out;
    out.swap(m_resumable);
    return out;
}

void RequestPacer::run() {
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_stop) {
        // The ready connection whose turn comes first.
        const uint64_t now = platform::Clock::tickMs();
        void* due = nullptr;
        uint64_t earliest = UINT64_MAX;
        for (auto& [connection, c] : m_connections) {
            if (!c.ready || c.waiting.empty()) continue;
            // A request started at 1000 with an unscaled pause sets nextStart to 1100 and
            // overlapFrom to 2000. If it ends at 1300 the next one starts then; if it runs on, the
            // next one starts at 2000.
            const uint64_t at = c.running > 0 ? std::max(c.nextStart, c.overlapFrom) : c.nextStart;
            if (at >= earliest) continue;
            earliest = at;
            due = connection;
        }
        if (!due) {
            m_cv.wait(lk);
            continue;
        }
        if (earliest > now) {
            m_cv.wait_for(lk, std::chrono::milliseconds(earliest - now));
            continue;
        }
        Connection& c = m_connections[due];
        std::string message = std::move(c.waiting.front().message);
        PrinterLine::Turn place = std::move(c.waiting.front().place);
        c.waiting.pop_front();
        c.bytes -= message.size();
        c.nextStart = now + platform::Clock::scaled(kPauseMs);
        c.overlapFrom = now + kOverlapMs;
        ++c.running;
        bool resumed = false;
        // Both measures must be down to half, 128 messages and 32 MiB, so that reading does not
        // stop and resume with each message around the bound.
        if (c.full && c.waiting.size() <= kMaxWaiting / 2 && c.bytes <= kMaxWaitingBytes / 2) {
            c.full = false;
            m_resumable.push_back(due);
            resumed = true;
        }
        std::function<void()> waker = resumed ? m_waker : nullptr;
        // The lock is free during both calls, so they may call back into the pacer. c is not used
        // past here, since close() may erase its entry meanwhile.
        lk.unlock();
        m_start(due, std::move(message), std::move(place));
        if (waker) waker();
        lk.lock();
    }
}
