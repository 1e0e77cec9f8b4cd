#pragma once
#include <condition_variable>
#include <mutex>

// A shared lock whose exclusive side goes first: once a switch waits, requests that come after
// it wait behind it, so a steady stream of overlapping requests never keeps it out. A switch
// still waits for the requests already holding the lock.
//
// Meets the standard SharedMutex shape (std::unique_lock, std::shared_lock). Not recursive: a
// thread holding it shared must not take it again while a switch may be waiting. Any thread.
class SwitchLock {
public:
    SwitchLock() = default;
    SwitchLock(const SwitchLock&) = delete;
    SwitchLock& operator=(const SwitchLock&) = delete;

    // Exclusive: blocks until no holder is left; requests arriving meanwhile wait.
    void lock();
    // Exclusive without waiting: false while anyone holds it or a switch waits for it.
    bool try_lock();
    void unlock();
    // Shared: blocks while a switch holds the lock or waits for it.
    void lock_shared();
    void unlock_shared();
    // Whether a switch is waiting for its turn now (a snapshot, for tests and logs). Any thread;
    // never blocks on the holders.
    bool switchWaiting();
    // Whether a shared taker waits for its turn now (a snapshot, for tests). Any thread.
    bool sharedWaiting();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_shared = 0;          // holders sharing it
    int m_waitingSwitches = 0;  // exclusive takers waiting
    int m_waitingShared = 0;    // shared takers waiting
    bool m_switching = false;   // held exclusively
};
