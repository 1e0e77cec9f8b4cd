/*
 * Runs posted tasks on one thread in the order they came. post() fills m_tasks and run() empties
 * it, both under m_lock; one condition variable wakes the worker for new tasks and the waiters in
 * waitIdle() and drain() when a task ends.
 */
#include "server/ServiceChores.h"

#include <chrono>
#include <exception>

#include "platform/Clock.h"
#include "unit/log/Log.h"

ServiceChores::ServiceChores() {
    m_thread = std::thread([this] { run(); });
}

ServiceChores::~ServiceChores() { stop(); }

bool ServiceChores::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (m_stop || m_closed) return false;
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_all();
    return true;
}

void ServiceChores::stop() {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void ServiceChores::close() {
    std::lock_guard<std::mutex> lk(m_lock);
    m_closed = true;
}

bool ServiceChores::waitIdle(uint64_t deadlineMs) {
    std::unique_lock<std::mutex> lk(m_lock);
    // The task under way has already left the queue, so an empty queue alone does not mean idle.
    while (!m_tasks.empty() || m_running) {
        const uint64_t now = platform::Clock::tickMs();
        if (now >= deadlineMs) return false;
        m_cv.wait_for(lk, std::chrono::milliseconds(deadlineMs - now));
    }
    return true;
}

void ServiceChores::drain() {
    std::unique_lock<std::mutex> lk(m_lock);
    m_cv.wait(lk, [this] { return m_tasks.empty() && !m_running; });
}

void ServiceChores::run() {
    std::unique_lock<std::mutex> lk(m_lock);
    while (true) {
        // A stop ends the wait, but the loop goes on until the queue is empty.
        m_cv.wait(lk, [this] { return m_stop || !m_tasks.empty(); });
        if (m_tasks.empty()) break;  // stopped, and nothing left to run
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        // Unlocked while the task runs, so that post() does not wait for it and the task itself
        // may post.
        lk.unlock();
        // An exception leaving the thread's function would end the whole process.
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR << "service task failed:" << e.what();
        } catch (...) {
            QV_LOG_ERROR << "service task failed";
        }
        lk.lock();
        m_running = false;
        m_cv.notify_all();
    }
    m_running = false;
    m_cv.notify_all();
}
