#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// The printer's work in one ordered line. Each request that uses the printer or the job, and the
// clean-up after a departed job owner, takes a place as it arrives and runs when every place taken
// before it has been given back: one at a time, in the order of arrival, each judged on the state
// that the turns before it left. Nobody waits inside another's request: a turn waits only for the
// line itself.
//
// A firmware update is long work: once begun it gives up its place, so that the line goes on
// while it runs. A turn of another client that needs the printer is refused then rather than kept
// waiting (the caller answers it busy); the updater's own turns and clean-ups wait for its end;
// a turn that needs nothing of the printer goes beside it.
//
// Any thread; the line's lock is never held while a turn runs.
class PrinterLine {
public:
    // How a turn meets long work of another client.
    enum class Mode {
        Needs,   // needs the printer: refused while another client's long work runs
        Beside,  // needs nothing of the printer: runs beside it
        After,   // a clean-up: waits for any long work to end
    };
    enum class Waited { Go, Refused };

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

    // A place at the end of the line. Never blocks.
    Turn take();
    // Blocks until the turn is first and may run (Go), or, for a turn that Needs the printer of
    // a connection other than the long work's, until such work runs (Refused; the place is given
    // back). Holds no lock while it waits.
    Waited wait(Turn& turn, void* connection, Mode mode);
    // Whether a turn of the connection in that mode would be refused now (another client's long
    // work runs). Never blocks.
    bool refuses(void* connection, Mode mode) const;
    // The first turn becomes long work of the connection and gives up its place.
    Work beginWork(Turn& turn, void* connection);
    // The connection whose long work runs (null: none). A snapshot.
    void* workOf() const;
    // Places taken and not yet given back (a snapshot, for tests).
    size_t waiting() const;

private:
    void leave(uint64_t ticket);
    void endWork();
    bool refusedLocked(void* connection, Mode mode) const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<uint64_t> m_tickets;  // in the order taken
    uint64_t m_next = 1;
    bool m_working = false;
    void* m_workOf = nullptr;
};
