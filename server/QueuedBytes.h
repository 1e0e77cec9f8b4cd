#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "server/TransportLimits.h"

// The bytes the server holds for its clients, per connection and over all of them: messages
// being assembled or waiting for (or running on) their request thread, and texts waiting to be
// written or being written. Each connection is bounded on its own too, but that bounds nothing
// over many clients that stop reading. Past this bound the connection holding the most is named
// for closing, and the next one only while the total without those already named is still past
// it; the others are served. Any thread.
class QueuedBytes {
public:
    static constexpr size_t kDefaultBound = TransportLimits::kMaxHeldBytes;
    // A smaller bound in MiB for tests, read once when the server starts.
    static constexpr const char* kBoundVariable = "QV_QUEUED_MB";

    explicit QueuedBytes(size_t bound = kDefaultBound) : m_bound(bound) {}
    QueuedBytes(const QueuedBytes&) = delete;
    QueuedBytes& operator=(const QueuedBytes&) = delete;

    // kBoundVariable when it holds a whole number of MiB above 0, else the default.
    static size_t boundFromEnvironment();

    // Called, outside the lock, when a connection has been named for closing.
    void setWaker(std::function<void()> waker);
    void add(void* connection, size_t bytes);
    // Never below zero for a connection, whatever it is asked to give back.
    void remove(void* connection, size_t bytes);

    struct Named {
        void* connection;
        size_t bytes;  // what it held when named
    };
    // The connections named since the last call.
    std::vector<Named> takeNamed();

    size_t bound() const { return m_bound; }
    size_t total() const;
    size_t held(void* connection) const;

private:
    struct Held {
        size_t bytes = 0;
        bool named = false;
    };
    // Under the lock; true when a connection was named.
    bool nameLargest();

    const size_t m_bound;
    mutable std::mutex m_lock;
    std::unordered_map<void*, Held> m_held;
    size_t m_total = 0;
    size_t m_namedBytes = 0;  // of the connections named and not yet given back
    std::vector<Named> m_named;
    std::function<void()> m_waker;
};
