/*
 * Decides whose print job it is and whether a request may act on it. m_owner names the job's
 * connection, m_starting the one whose start handler runs, and m_requests those with requests
 * under way. The Locked helpers expect m_lock to be held. noteActivity takes no lock and writes
 * just an atomic, so it may be called with the lock held or without.
 */
#include "server/JobOwnership.h"

#include <algorithm>

#include "platform/Clock.h"
#include "server/cQvPrinterService.h"

void JobOwnership::setGoneCheck(std::function<bool(void*)> gone) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_gone = std::move(gone);
}

bool JobOwnership::gone(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    // The check runs under m_lock, which is not recursive, so it must not call back into this
    // object.
    return goneLocked(connection);
}

void* JobOwnership::owner() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_owner;
}

void JobOwnership::setOwner(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_owner = connection;
}

bool JobOwnership::owns(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    // Without the null test, a null connection would own a job that nobody holds.
    return connection && holderLocked() == connection;
}

void* JobOwnership::holder() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return runningHolderLocked();
}

bool JobOwnership::ofAnother(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    return ofAnotherLocked(connection);
}

void* JobOwnership::runningHolderLocked() const {
    // Once a job of A has ended, m_owner is still A but this gives null, so B is not refused.
    return m_service.jobTakesPages() || m_starting ? holderLocked() : nullptr;
}

bool JobOwnership::ofAnotherLocked(void* connection) const {
    void* holder = runningHolderLocked();
    return holder && holder != connection;
}

JobOwnership::Request::Request(JobOwnership& jobs, void* connection) : m_jobs(jobs), m_connection(connection) {
    std::lock_guard<std::mutex> lk(jobs.m_lock);
    // A connection has one entry per request. The destructor erases a single one, so overlapping
    // requests of the owner keep the job busy until the last ends.
    jobs.m_requests.push_back(connection);
    if (connection == jobs.m_owner) jobs.noteActivity();
}

JobOwnership::Request::~Request() {
    std::lock_guard<std::mutex> lk(m_jobs.m_lock);
    const auto it = std::find(m_jobs.m_requests.begin(), m_jobs.m_requests.end(), m_connection);
    if (it != m_jobs.m_requests.end()) m_jobs.m_requests.erase(it);
    if (m_connection == m_jobs.m_owner) m_jobs.noteActivity();
}

bool JobOwnership::idleLocked() const {
    if (m_starting || std::find(m_requests.begin(), m_requests.end(), m_owner) != m_requests.end()) return false;
    // Pages first: the worker notes a page before it stops counting as pending.
    if (m_service.printQueue.reservedPending() > 0) return false;
    // With a scaled span of 10000 and the last activity at tick 5000, the job is idle from tick
    // 15000 on.
    return platform::Clock::tickMs() - m_activeMs.load() >= platform::Clock::scaled(kIdleJobMs);
}

void* JobOwnership::endIdleLocked() {
    void* ended = m_owner;
    m_owner = nullptr;
    m_service.m_printState = cQvPrinterService::kIdle;
    return ended;
}

void JobOwnership::noteActivity() { m_activeMs = platform::Clock::tickMs(); }

JobOwnership::Step JobOwnership::enter(void* connection, JobAccess access) {
    Step step;
    // Start passes unjudged here, even for a gone client; takeForStart makes that check and the
    // ownership one.
    if (access == JobAccess::Free || access == JobAccess::Start) return step;
    std::lock_guard<std::mutex> lk(m_lock);
    if (goneLocked(connection)) {
        // Left behind by a client that has gone: it acts for nobody.
        step.m_refused = true;
        return step;
    }
    if (ofAnotherLocked(connection)) {
        if (access == JobAccess::AnyClient) {
            step.m_otherOwner = m_owner;
        } else if (access == JobAccess::TakesOver && idleLocked()) {
            step.m_endedOwner = endIdleLocked();
        } else {
            step.m_refused = true;
        }
    }
    return step;
}

JobOwnership::Start JobOwnership::takeForStart(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    Start start;
    if (goneLocked(connection)) return start;
    if (ofAnotherLocked(connection)) {
        if (!idleLocked()) return start;
        start.endedOwner = endIdleLocked();
    }
    start.taken = true;
    // m_starting holds others off before the job takes pages; m_owner outlasts endStart.
    m_starting = connection;
    m_owner = connection;
    noteActivity();
    return start;
}

void JobOwnership::endStart(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    // A start that was not taken also ends here and must not release another connection's.
    if (m_starting == connection) m_starting = nullptr;
}

void JobOwnership::departed(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (connection && m_owner == connection) m_owner = nullptr;
}
