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

PrinterLine::Turn PrinterLine::take(void* connection) {
    Turn turn;
    std::lock_guard<std::mutex> lk(m_lock);
    turn.m_line = this;
    turn.m_ticket = m_next++;
    m_places.push_back(Place{turn.m_ticket, connection});
    return turn;
}

PrinterLine::Turn PrinterLine::take(void* connection, Kind kind) {
    Turn turn;
    std::lock_guard<std::mutex> lk(m_lock);
    turn.m_line = this;
    turn.m_ticket = m_next++;
    m_places.push_back(Place{turn.m_ticket, connection, kind, true, false, m_nextJudged++});
    return turn;
}

PrinterLine::Place* PrinterLine::findLocked(uint64_t ticket) {
    const auto it = std::find_if(m_places.begin(), m_places.end(), [ticket](const Place& p) { return p.ticket == ticket; });
    return it == m_places.end() ? nullptr : &*it;
}

PrinterLine::Waited PrinterLine::judge(Turn& turn, void* connection, Kind kind, const std::function<void()>& decide,
                                       Mode mode) {
    if (kind == Kind::Exchange || kind == Kind::JobTurn) {
        bool refused = false;
        {
            std::unique_lock<std::mutex> lk(m_lock);
            m_changed.wait(lk, [&] {
                // Another client's long work refuses it whatever is still to be judged before it:
                // an updater's messages held by its pacing hold nobody's refusal back.
                if (m_closed || refusedLocked(connection, mode)) return refused = true;
                for (const Place& p : m_places) {
                    if (p.ticket == turn.m_ticket) return true;
                    if (!p.judged) return false;
                }
                return true;
            });
        }
        if (refused) {
            turn.leave();
            return Waited::Refused;
        }
    }
    // Later turns wait for this one's judgement, so no other turn's decision runs beside this one.
    if (decide) decide();
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (Place* p = findLocked(turn.m_ticket)) {
            p->connection = connection;
            p->kind = kind;
            p->judged = true;
            p->judgedAt = m_nextJudged++;
        }
    }
    m_changed.notify_all();
    return Waited::Go;
}

bool PrinterLine::refusedLocked(void* connection, Mode mode) const {
    return mode == Mode::Needs && m_working && m_workOf != connection;
}

PrinterLine::Waited PrinterLine::waitUntil(Turn& turn, const std::function<Mode()>& mode,
                                           const std::function<bool(const Place&)>& goes) {
    {
        std::unique_lock<std::mutex> lk(m_lock);
        for (;;) {
            Place* self = findLocked(turn.m_ticket);
            if (!self) return Waited::Refused;
            if (m_closed || refusedLocked(self->connection, mode())) break;
            if (goes(*self)) {
                self->running = true;
                return Waited::Go;
            }
            m_changed.wait(lk);
        }
    }
    turn.leave();
    return Waited::Refused;
}

bool PrinterLine::besideAtWorkLocked(const Place& turn) const {
    return std::any_of(m_places.begin(), m_places.end(), [&turn](const Place& p) {
        return p.running && (p.kind == Kind::Commit || p.kind == Kind::Control) && p.judgedAt < turn.judgedAt;
    });
}

PrinterLine::Waited PrinterLine::wait(Turn& turn, Mode mode) {
    return waitUntil(turn, [mode] { return mode; }, [this, mode](const Place& self) {
        // A job turn lets the pages and controls judged before it finish first: what they were
        // judged against is the job before it. Those judged after it are not waited for, so no
        // stream of them can hold it: they act only on the job they were judged against.
        if (self.kind == Kind::JobTurn && besideAtWorkLocked(self)) return false;
        // Another client's long work lets a turn that needs nothing of the printer by; its own
        // client's turns, and clean-ups, come after it.
        return m_places.front().ticket == self.ticket &&
               (!m_working || (mode == Mode::Beside && m_workOf != self.connection));
    });
}

bool PrinterLine::holdsBack(const Place& earlier, void* connection, void* jobHolder) {
    // Not judged yet (still held by its client's pacing, or being read): its own client's or the
    // job's may be a page or control it must see.
    if (!earlier.judged) return !earlier.connection || earlier.connection == connection || earlier.connection == jobHolder;
    // Its own client's control that has not read its job yet: the client's controls read the job
    // in the order sent (its stop must not set the job stopping before its end looks at it).
    if (earlier.kind == Kind::Control && earlier.connection == connection && !earlier.decided) return true;
    const bool onTheJob = earlier.kind == Kind::JobTurn || earlier.kind == Kind::Commit;
    // At work on the job, or a page of the job's (it came first: a control that came after it
    // sees it stored): what it does is seen. A job turn waiting: only its own client's later pages
    // and controls wait for it (they follow it), never another client's.
    const bool jobsPage = earlier.kind == Kind::Commit && earlier.connection == jobHolder;
    return onTheJob && (earlier.running || earlier.connection == connection || jobsPage);
}

PrinterLine::Waited PrinterLine::waitBeside(Turn& turn, const std::function<Standing()>& standing) {
    // Read afresh at each look: the job's holder and what the request would do change as the line
    // moves (a start taken while it waited), and it goes on what holds when it goes.
    Standing now;
    return waitUntil(turn, [&] { return (now = standing()).mode; }, [this, &now](const Place& self) {
        // Its own client's update: a command to the printer would end the printer's update mode.
        if (now.commandsPrinter && m_working && m_workOf == self.connection) return false;
        for (const Place& p : m_places) {
            if (p.ticket == self.ticket) return true;
            if (holdsBack(p, self.connection, now.jobHolder)) return false;
            // An earlier job turn acts before a stop or end (it came first): the job it may start
            // must not take the printer talk of one that ended the job before it. Pages, pauses
            // and resumes go on beside it, each on the job it was judged against: the job's work
            // (a page that a pause waits for) never waits for another client's turn.
            if (now.endsJob && jobTurnAheadLocked(p)) return false;
        }
        return true;
    });
}

bool PrinterLine::jobTurnAheadLocked(const Place& place) const {
    // Not while long work runs: a job turn waiting for its end (the updater's own selection, a
    // clean-up) holds nobody else's page or control for the work's length.
    return place.judged && place.kind == Kind::JobTurn && !m_working;
}

PrinterLine::Work PrinterLine::beginWork(Turn& turn, void* connection) {
    Work work;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_working = true;
        m_workOf = connection;
        work.m_line = this;
    }
    // Requests of others waiting behind it see the work now.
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

void PrinterLine::close() {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_closed = true;
    }
    m_changed.notify_all();
}

bool PrinterLine::closed() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_closed;
}

void* PrinterLine::workOf() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_working ? m_workOf : nullptr;
}

size_t PrinterLine::waiting() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_places.size();
}

void PrinterLine::decided(Turn& turn) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        Place* self = findLocked(turn.m_ticket);
        if (!self) return;
        self->decided = true;
    }
    m_changed.notify_all();
}

void PrinterLine::leave(uint64_t ticket) {
    {
        std::lock_guard<std::mutex> lk(m_lock);
        const auto it =
            std::find_if(m_places.begin(), m_places.end(), [ticket](const Place& p) { return p.ticket == ticket; });
        if (it != m_places.end()) m_places.erase(it);
    }
    m_changed.notify_all();
}
