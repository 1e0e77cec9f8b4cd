#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/Mutex.h"

// The one queue of texts waiting to be written to the WebSocket, in order. Any thread pushes;
// the service thread takes one text per writeable turn. The queue is touched only under the send
// mutex: a wait that times out is logged and tried again, never skipped.
class OutgoingQueue {
public:
    static constexpr size_t kHeadRoom = 16;        // the WebSocket library's framing room
    static constexpr uint32_t kLockWaitMs = 5000;

    explicit OutgoingQueue(platform::Mutex& sendMutex) : m_sendMutex(sendMutex) {}

    // Called after every push, outside the lock, so that the service thread asks for a writeable
    // turn (the WebSocket library takes that request only from its own thread).
    void setWaker(std::function<void()> waker) { m_waker = std::move(waker); }

    // Appends a copy of text (kHeadRoom bytes of room in front, a NUL behind) and remembers the
    // connection the caller meant. Waits for the lock as long as it takes.
    void push(void* connection, const char* text, int length);

    enum class Take { Taken, Empty, Busy };
    // Takes the first text; Busy when the lock wait timed out (the caller tries again later).
    // more tells whether texts remain after this one.
    Take takeFront(std::string& framed, bool& more);
    // The connection the last push named, then forgotten (null when none is pending).
    void* takeWakeTarget();
    bool empty();

private:
    platform::Mutex& m_sendMutex;
    std::deque<std::string> m_texts;
    void* m_wakeTarget = nullptr;
    std::function<void()> m_waker;
};
