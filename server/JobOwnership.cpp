#include "server/JobOwnership.h"

#include "server/cQvPrinterService.h"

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
    return connection && m_owner == connection;
}

bool JobOwnership::ofAnother(void* connection) const {
    std::lock_guard<std::mutex> lk(m_lock);
    return ofAnotherLocked(connection);
}

bool JobOwnership::ofAnotherLocked(void* connection) const {
    return (m_service.jobTakesPages() || m_starting) && m_owner && m_owner != connection;
}

bool JobOwnership::takeForStart(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (ofAnotherLocked(connection)) return false;
    m_owner = connection;
    m_starting = connection;
    return true;
}

void JobOwnership::endStart(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_starting == connection) m_starting = nullptr;
    m_changed.notify_all();
}
