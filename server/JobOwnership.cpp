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
    return connection && holderLocked() == connection;
}

bool JobOwnership::ofAnother(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    return ofAnotherLocked(connection);
}

bool JobOwnership::ofAnotherLocked(void* connection) const {
    void* holder = holderLocked();
    return (m_service.jobTakesPages() || m_starting) && holder && holder != connection;
}

bool JobOwnership::departingOther(void* connection) const {
    return std::any_of(m_departing.begin(), m_departing.end(), [connection](void* c) { return c != connection; });
}

bool JobOwnership::stepsOfOther(void* connection) const {
    return std::any_of(m_steps.begin(), m_steps.end(), [connection](void* c) { return c != connection; });
}

JobOwnership::Step::Step(Step&& other) noexcept
    : m_jobs(other.m_jobs),
      m_connection(other.m_connection),
      m_refused(other.m_refused),
      m_otherOwner(other.m_otherOwner),
      m_endedOwner(other.m_endedOwner) {
    other.m_jobs = nullptr;
}

JobOwnership::Step::~Step() {
    if (m_jobs) m_jobs->leave(m_connection);
}

JobOwnership::Request::Request(JobOwnership& jobs, void* connection) : m_jobs(jobs), m_connection(connection) {
    std::lock_guard<std::mutex> lk(jobs.m_lock);
    jobs.m_requests.push_back(connection);
    if (connection == jobs.m_owner) jobs.noteActivity();
}

JobOwnership::Request::~Request() {
    std::lock_guard<std::mutex> lk(m_jobs.m_lock);
    const auto it = std::find(m_jobs.m_requests.begin(), m_jobs.m_requests.end(), m_connection);
    if (it != m_jobs.m_requests.end()) m_jobs.m_requests.erase(it);
    if (m_connection == m_jobs.m_owner) m_jobs.noteActivity();
}

JobOwnership::Stop::Stop(JobOwnership& jobs) : m_jobs(jobs) {
    std::lock_guard<std::mutex> lk(jobs.m_lock);
    ++jobs.m_stops;
}

JobOwnership::Stop::~Stop() {
    std::lock_guard<std::mutex> lk(m_jobs.m_lock);
    --m_jobs.m_stops;
    m_jobs.m_changed.notify_all();
}

void JobOwnership::waitStops() {
    std::unique_lock<std::mutex> lk(m_lock);
    m_changed.wait(lk, [&] { return m_stops == 0; });
}

bool JobOwnership::idleLocked() const {
    if (m_starting || std::find(m_requests.begin(), m_requests.end(), m_owner) != m_requests.end()) return false;
    // Pages first: the worker notes a page before it stops counting as pending.
    if (m_service.printQueue.reservedPending() > 0) return false;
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
            return step;
        }
    }
    m_steps.push_back(connection);
    step.m_jobs = this;
    step.m_connection = connection;
    return step;
}

void JobOwnership::leave(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    const auto it = std::find(m_steps.begin(), m_steps.end(), connection);
    if (it != m_steps.end()) m_steps.erase(it);
    m_changed.notify_all();
}

JobOwnership::Start JobOwnership::takeForStart(void* connection) {
    std::unique_lock<std::mutex> lk(m_lock);
    // A start that came before another owner's departure: after its clean-up.
    m_changed.wait(lk, [&] { return !departingOther(connection); });
    Start start;
    if (goneLocked(connection)) return start;
    if (ofAnotherLocked(connection)) {
        if (!idleLocked()) return start;
        start.endedOwner = endIdleLocked();
    }
    start.taken = true;
    m_starting = connection;
    // Requests of others already acting on the job or the printer end first; new ones are
    // refused now that a start runs. Till then the job's texts are the old job's (the copies of
    // a page being stopped) and go to its owner.
    m_startWaiting = stepsOfOther(connection);
    m_changed.wait(lk, [&] { return !stepsOfOther(connection); });
    m_startWaiting = false;
    if (goneLocked(connection)) {
        // Its client went while it waited: it acts for nobody (an idle job it ended stays ended).
        start.taken = false;
        m_starting = nullptr;
        m_changed.notify_all();
        return start;
    }
    m_owner = connection;
    noteActivity();
    return start;
}

bool JobOwnership::startWaiting() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_startWaiting;
}

void JobOwnership::endStart(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_starting == connection) m_starting = nullptr;
    m_changed.notify_all();
}

bool JobOwnership::beginDeparture(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (!connection || holderLocked() != connection) return false;
    m_departing.push_back(connection);
    return true;
}

void JobOwnership::waitStartOf(void* connection) {
    std::unique_lock<std::mutex> lk(m_lock);
    m_changed.wait(lk, [&] { return m_starting != connection; });
}

void JobOwnership::endDeparture(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    const auto it = std::find(m_departing.begin(), m_departing.end(), connection);
    if (it != m_departing.end()) m_departing.erase(it);
    if (m_owner == connection) m_owner = nullptr;
    m_changed.notify_all();
}

void JobOwnership::waitDepartures() {
    std::unique_lock<std::mutex> lk(m_lock);
    m_changed.wait(lk, [&] { return m_departing.empty(); });
}
