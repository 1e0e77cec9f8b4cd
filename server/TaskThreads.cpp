/*
 * Runs tasks on detached threads and reuses those that have finished one. run() hands a task to a
 * parked thread or starts a new one in loop(); both sides meet in State, which each thread
 * co-owns.
 */
#include "server/TaskThreads.h"

#include <chrono>
#include <thread>

TaskThreads::TaskThreads(size_t maxParked) : m_state(std::make_shared<State>()) { m_state->maxParked = maxParked; }

TaskThreads::~TaskThreads() {
    std::lock_guard<std::mutex> lk(m_state->lock);
    m_state->stop = true;
    m_state->wake.notify_all();
}

size_t TaskThreads::parkedThreads() const {
    std::lock_guard<std::mutex> lk(m_state->lock);
    return m_state->parked;
}

void TaskThreads::run(std::function<void()> task) {
    State& s = *m_state;
    {
        std::lock_guard<std::mutex> lk(s.lock);
        // Only as many tasks handed over as there are parked threads to take them.
        if (s.parked > s.handed.size()) {
            // A woken thread counts as parked until it takes its task: with 2 parked and 2 handed
            // over, a third task gets a fresh thread.
            s.handed.push_back(std::move(task));
            s.wake.notify_one();
            return;
        }
    }
    std::thread([state = m_state, task = std::move(task)]() mutable { loop(state, std::move(task)); }).detach();
}

void TaskThreads::loop(const std::shared_ptr<State>& state, std::function<void()> task) {
    State& s = *state;
    std::unique_lock<std::mutex> lk(s.lock);
    while (task) {
        lk.unlock();
        task();
        task = nullptr;  // its captures are released before the thread parks
        lk.lock();
        if (s.stop || s.parked >= s.maxParked) break;
        ++s.parked;
        s.wake.wait_for(lk, std::chrono::milliseconds(kIdleMs), [&s] { return s.stop || !s.handed.empty(); });
        --s.parked;
        // Checked whatever ended the wait, so a task handed over just at the timeout or the stop
        // still runs. With none, task stays empty and the thread ends.
        if (!s.handed.empty()) {
            task = std::move(s.handed.front());
            s.handed.pop_front();
        }
    }
}
