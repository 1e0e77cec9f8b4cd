#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

// The order of the printer's work. Each request that uses the printer or the job, and the
// clean-up after a departed job owner, takes a place as it arrives.
//
// The decisions requests make as they come (whether a gated request, an update or a start may
// claim the printer, whether a page is passed over) are made one at a time, in the order the
// places were taken, so a later request never takes what an earlier one was to take. A page or
// control decides nothing of the printer: it is judged at once.
//
// Turns (requests that exchange with the printer or act on the job at their turn: settings and
// reads, starts, updates, selections and closings, clean-ups) run when every place taken before
// them has been given back: one at a time, in the order of arrival, each judged on the state the
// turns before it left. A job turn also waits for the pages and controls at work that were
// judged before it, never for later ones: no stream of requests sent after it holds it. Each page
// or control acts only on the job it was judged against (the job's identity, checked as it acts),
// so one of the running job's own that goes on beside the turn never lands on a job the turn
// starts.
//
// Pages and controls of the job (commits, stops, pauses, resumes, job ends) run beside the turns:
// they wait neither for another request's exchange with the printer nor for an earlier control.
// They wait only while an earlier request that acts on the job is at work (a page being stored, a
// start, selection or clean-up at its turn), for their own client's earlier pages and job turns,
// and for the requests of their own client and of the job's that came before them and are not
// judged yet, and for the job's pages, so that each sees what those did; and for their own
// client's earlier controls until each has read the job it acts on (decided), so that a client's
// controls read the job in the order sent, while none waits out another's work (one that follows
// its own stop held by its own update waits with it). A stop or an end also
// waits for every earlier job turn: it may end the job and then talk to the printer, and a job
// that turn started in between would take its talk.
//
// A firmware update is long work: once begun it gives up its place, so that the line goes on
// while it runs. A turn, page or control of another client that needs the printer is refused then
// rather than kept waiting (the caller answers it busy), at once, whatever earlier places are
// still to be judged; the updater's own turns and clean-ups wait for its end, and so do its own
// controls that would send the printer a command (which would end the printer's update mode); its
// other pages and controls do not. What needs nothing of the printer goes beside it.
//
// Any thread; the line's lock is never held while a request runs or decides.
class PrinterLine {
public:
    // How a request meets long work of another client.
    enum class Mode {
        Needs,   // needs the printer: refused while another client's long work runs
        Beside,  // needs nothing of the printer: runs beside it
        After,   // a clean-up: waits for any long work to end
    };
    enum class Waited { Go, Refused };
    // What a judged place is to those behind it.
    enum class Kind {
        Exchange,  // a turn that exchanges with the printer, not acting on the job (settings,
                   // reads, updates)
        JobTurn,   // a turn that acts on the job (start, selection, closing, clean-up, ...)
        Commit,    // a page of the job
        Control,   // a stop, pause, resume or end of the job
    };

    // A place in the line; given back when destroyed, or by leave().
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() { leave(); }
        void leave();
        bool held() const { return m_line != nullptr; }

    private:
        friend class PrinterLine;
        PrinterLine* m_line = nullptr;
        uint64_t m_ticket = 0;
    };

    // Long work under way; ends when destroyed.
    class Work {
    public:
        Work() = default;
        Work(Work&& other) noexcept : m_line(other.m_line) { other.m_line = nullptr; }
        Work& operator=(Work&&) = delete;
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        ~Work();

    private:
        friend class PrinterLine;
        PrinterLine* m_line = nullptr;
    };

    PrinterLine() = default;
    PrinterLine(const PrinterLine&) = delete;
    PrinterLine& operator=(const PrinterLine&) = delete;

    // A place at the end of the line of the connection (null: not known yet), not judged yet.
    // Never blocks.
    Turn take(void* connection = nullptr);
    // A place at the end of the line, judged as the connection's kind as it is taken (a request
    // that decides nothing as it comes). Never blocks.
    Turn take(void* connection, Kind kind);
    // Judges this place as the connection's kind, after running decide (when given). A turn's
    // judgement first blocks until every place taken before it has been judged: decisions are
    // made one at a time, in the order of arrival. A page or control is judged at once. A turn
    // that Needs the printer is refused instead, at once, while another connection's long work
    // runs (Refused: decide does not run and the place is given back). decide runs without the
    // line's lock and must not wait for the line.
    Waited judge(Turn& turn, void* connection, Kind kind, const std::function<void()>& decide = {},
                 Mode mode = Mode::After);
    // A turn: blocks until it is first and may run, and, for a job turn, no page or control judged
    // before it is at work (Go); or, for a turn that Needs the printer of a connection other than the long
    // work's, until such work runs (Refused; the place is given back). Holds no lock while it
    // waits.
    Waited wait(Turn& turn, Mode mode);
    // What a page or control is to the line, as the job stands: read afresh each time the line
    // looks at it (under the line's lock: it must not wait for the line).
    struct Standing {
        Mode mode = Mode::Needs;
        void* jobHolder = nullptr;     // the client of the job that runs or is being started
        bool commandsPrinter = false;  // it would send the printer a command now
        bool endsJob = false;          // a stop or an end: it may end the job, then talk to the printer
    };
    // A page or control: blocks only until no earlier place that acts on the job is at work, none
    // of its own client's earlier pages and job turns is left, none of its own client's earlier
    // controls is left that has not decided, no earlier job turn at all is left
    // when it endsJob (none counts while long work runs), and every earlier place of its own client
    // or of the job's (jobHolder) has been judged and no earlier page of the job's is left (Go); or,
    // when it Needs the printer, until another client's long work runs (Refused; the place is
    // given back). Its own client's long work holds it only when commandsPrinter, or through its
    // own client's earlier control that it holds. Holds no lock
    // while it waits.
    Waited waitBeside(Turn& turn, const std::function<Standing()>& standing);
    // A control has read the job it acts on (what its client may do there, the job's identity):
    // its own client's later pages and controls, held so that none changes what it reads, may go
    // on beside its act. Never blocks.
    void decided(Turn& turn);
    // The first turn becomes long work of the connection and gives up its place.
    Work beginWork(Turn& turn, void* connection);
    // The server is shutting down: every wait in the line ends now, and every later one at
    // once, Refused (places given back), so no request that has not begun its act begins it.
    // Never blocks.
    void close();
    bool closed() const;
    // The connection whose long work runs (null: none). A snapshot.
    void* workOf() const;
    // Places taken and not yet given back (a snapshot, for tests).
    size_t waiting() const;

private:
    struct Place {
        uint64_t ticket = 0;
        void* connection = nullptr;
        Kind kind = Kind::Exchange;
        bool judged = false;
        bool running = false;  // its wait is over: it is at work
        uint64_t judgedAt = 0;  // the order of its judgement
        bool decided = false;  // a control that has read the job it acts on
    };
    void leave(uint64_t ticket);
    void endWork();
    // Blocks until goes(its place) holds under the lock (Go; the place is at work from then on),
    // or the refusal of its mode comes (Refused; the place is given back). Each look asks mode
    // first, then goes.
    Waited waitUntil(Turn& turn, const std::function<Mode()>& mode, const std::function<bool(const Place&)>& goes);
    bool refusedLocked(void* connection, Mode mode) const;
    Place* findLocked(uint64_t ticket);
    // Whether an earlier place holds back a page or control of the connection.
    static bool holdsBack(const Place& earlier, void* connection, void* jobHolder);
    // A page or control judged before the job turn is at work.
    bool besideAtWorkLocked(const Place& turn) const;
    // An earlier job turn that later stops and ends wait for.
    bool jobTurnAheadLocked(const Place& place) const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Place> m_places;  // in the order taken
    uint64_t m_next = 1;
    uint64_t m_nextJudged = 1;
    bool m_working = false;
    void* m_workOf = nullptr;
    bool m_closed = false;
};
