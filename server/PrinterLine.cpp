#include "server/PrinterLine.h"

#include <algorithm>
#include <utility>

PrinterLine::Turn::Turn(Turn&& other) noexcept : m_line(other.m_line), m_ticket(other.m_ticket) {
    other.m_line = nullptr;
}

PrinterLine::Turn& PrinterLine::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        leave();
        m_line = std::exchange(other.m_line, nullptr);
        m_ticket = other.m_ticket;
    }
    return *this;
}

void PrinterLine::Turn::leave() {
    if (PrinterLine* line = std::exchange(m_line, nullptr)) line->leave(m_ticket);
}

PrinterLine::Work::~Work() {
    if (m_line) m_line->endWork();
}

PrinterLine::Turn PrinterLine::take() {
    Turn turn;
    std::lock_guard<std::mutex> lk(m_lock);
    turn.m_line = this;
    turn.m_ticket = m_next++;
    m_tickets.push_back(turn.m_ticket);
    return turn;
}

bool PrinterLine::refusedLocked(void* connection, Mode mode) const {
    return mode == Mode::Needs && m_working && m_workOf != connection;
}

bool PrinterLine::refuses(void* connection, Mode mode) const {
    std::lock_guard<std::mutex> lk(m_lock);
    return refusedLocked(connection, mode);
}

PrinterLine::Waited PrinterLine::wait(Turn& turn, void* connection, Mode mode) {
    {
        std::unique_lock<std::mutex> lk(m_lock);
        for (;;) {
            if (refusedLocked(connection, mode)) break;
            const bool first = !m_tickets.empty() && m_tickets.front() == turn.m_ticket;
            // Another client's long work lets a turn that needs nothing of the printer by; its
            // own client's turns, and clean-ups, come after it.
            if (first && (!m_working || (mode == Mode::Beside && m_workOf != connection))) return Waited::Go;
            m_changed.wait(lk);
        }
    }
    turn.leave();
    return Waited::Refused;
}

PrinterLine::Work PrinterLine::beginWork(Turn& turn, void* connection) {
    Work work;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_working = true;
        m_workOf = connection;
        work.m_line = this;
    }
    // Turns of others waiting behind it see the work now.
    m_changed.notify_all();
    turn.leave();
    return work;
}

void PrinterLine::endWork() {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_working = false;
        m_workOf = nullptr;
    }
    m_changed.notify_all();
}

void* PrinterLine::workOf() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_working ? m_workOf : nullptr;
}

size_t PrinterLine::waiting() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_tickets.size();
}

void PrinterLine::leave(uint64_t ticket) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        const auto it = std::find(m_tickets.begin(), m_tickets.end(), ticket);
        if (it != m_tickets.end()) m_tickets.erase(it);
    }
    m_changed.notify_all();
}
