#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Runs each task at once on a thread of its own, as a fresh detached thread per task would, but
// hands it to a thread parked by an earlier task when one is free: a poll then costs no thread
// start. Parked threads leave after a short idle time; at most maxParked wait (0: every task on
// a fresh thread, for tasks that must not inherit what an earlier task left on its thread).
class TaskThreads {
public:
    explicit TaskThreads(size_t maxParked = kMaxParked);
    // Parked threads leave at once; running tasks finish on their own, as detached threads do.
    ~TaskThreads();
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    // Starts `task` at once (never behind another task); any thread. Throws std::system_error
    // when no thread is parked and none can be started (the task has not run).
    void run(std::function<void()> task);

    // Threads parked now, waiting for a task (a snapshot); any thread.
    size_t parkedThreads() const;

    static constexpr size_t kMaxParked = 8;
    static constexpr int kIdleMs = 2000;  // real time: no protocol waits on it

private:
    // Shared with the threads, which may outlive this object.
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::function<void()>> handed;  // tasks handed to parked threads, not yet taken
        size_t parked = 0;                         // threads waiting for a task
        bool stop = false;
        size_t maxParked = kMaxParked;
    };
    static void loop(const std::shared_ptr<State>& state, std::function<void()> task);

    std::shared_ptr<State> m_state;
};
