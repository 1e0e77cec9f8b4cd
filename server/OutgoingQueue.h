#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Mutex.h"
#include "server/QueuedBytes.h"

// The texts waiting to be written to the WebSocket: one queue per open connection, each in
// order and bounded. Any thread pushes; the service thread opens and closes connections and
// takes one text per writeable turn. The queues are touched only under the send mutex: a wait
// that times out is logged and tried again, never skipped.
//
// A text for a connection that is not open (closed, or never opened) is dropped. A connection
// whose queue would pass its bound (a client that does not read) loses its queue at once and is
// reported for closing; later texts for it are dropped.
//
// What it holds is also counted in the server's count over all clients, when one is given: each
// text from its push until the connection's next take (the library writes the text taken before
// it, or keeps what the socket did not take, until then) or its close.
class OutgoingQueue {
public:
    static constexpr size_t kHeadRoom = 16;  // the WebSocket library's framing room
    static constexpr uint32_t kLockWaitMs = 5000;
    static constexpr size_t kMaxBytes = size_t(64) << 20;
    static constexpr size_t kMaxTexts = 16384;

    explicit OutgoingQueue(platform::Mutex& sendMutex, size_t maxBytes = kMaxBytes, size_t maxTexts = kMaxTexts,
                           QueuedBytes* held = nullptr)
        : m_sendMutex(sendMutex), m_maxBytes(maxBytes), m_maxTexts(maxTexts), m_held(held) {}

    // Called after every push that queued or overflowed something, outside the lock, so that the
    // service thread looks at takeWake() (the WebSocket library takes writeable requests only
    // from its own thread).
    void setWaker(std::function<void()> waker) { m_waker = std::move(waker); }

    // Service thread: a connection starts or stops taking texts. close() drops what it had (the
    // text being written included) and returns the bytes dropped.
    void open(void* connection);
    size_t close(void* connection);

    // Appends a copy of text (kHeadRoom bytes of room in front, a NUL behind) to the connection's
    // queue, or to every open connection's for everyConnection(). Waits for the lock as long as
    // it takes.
    void push(void* connection, const char* text, int length);

    enum class Take { Taken, Empty, Busy };
    // Takes the connection's first text; Busy when the lock wait timed out (the caller tries
    // again later). more tells whether texts remain after this one. The text taken counts as
    // being written until the next take: the caller takes again once the library is ready for
    // more, also when more is false.
    Take takeFront(void* connection, std::string& framed, bool& more);

    struct Wake {
        std::vector<void*> writable;    // connections with texts pushed since the last call
        std::vector<void*> overflowed;  // connections that passed their bound: close them
    };
    Wake takeWake();

    // Texts and bytes (framed) queued for the connection.
    size_t texts(void* connection);
    size_t bytes(void* connection);
    // Texts queued for every connection together.
    size_t waiting();

private:
    struct Pending {
        std::deque<std::string> texts;
        size_t bytes = 0;
        size_t writing = 0;  // the text taken last, until the next take
        bool overflowed = false;
        bool woken = false;
    };
    // Under the lock.
    void append(void* connection, Pending& pending, std::string framed);
    void lock();

    platform::Mutex& m_sendMutex;
    const size_t m_maxBytes;
    const size_t m_maxTexts;
    QueuedBytes* const m_held;
    std::unordered_map<void*, Pending> outgoingMessages;
    Wake m_wake;
    std::function<void()> m_waker;
};
