#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The printer work that the transport starts but must not wait for on its service thread: the
// printer connection for a new client and the clean-up after a client leaves (one instance), the
// heartbeat (another). One thread runs the tasks one at a time, in the order they were posted, so
// that a client's clean-up and the next client's connection never overlap.
class ServiceChores {
public:
    ServiceChores();
    ~ServiceChores();  // stop()
    ServiceChores(const ServiceChores&) = delete;
    ServiceChores& operator=(const ServiceChores&) = delete;

    // Any thread; never blocks on the tasks. Ignored after close() or stop(): false then.
    bool post(std::function<void()> task);
    // Takes no more tasks; those posted already still run. Any thread.
    void close();
    // Waits until every task posted so far has run, at most until deadlineMs (Clock::tickMs);
    // true when they have. Any thread but the chores' own.
    bool waitIdle(uint64_t deadlineMs);
    // Takes no more tasks, runs those already posted (a client's clean-up releases the printer
    // before the library goes) and waits for the thread to end.
    void stop();
    // Waits until every task posted so far has run (tests).
    void drain();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false;
    bool m_closed = false;
    bool m_stop = false;
    std::thread m_thread;
};
