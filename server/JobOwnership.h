#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class cQvPrinterService;

// How a request meets the print job.
enum class JobAccess {
    Free,       // not a request on the job
    OwnerOnly,  // refused while another connection's job runs or is being started
    TakesOver,  // as OwnerOnly, but a job idle for JobOwnership::kIdleJobMs is ended instead
    Start,      // a job start (TakesOver): JobOwnership::takeForStart decides
    AnyClient,  // acts on the job whoever sends it (stop, pause, resume)
};

// Whose the print job is. A job belongs to the connection (the transport's token, ReplySink.h)
// that started it: its texts go there, and while it runs (printing or paused) or is being
// started, another connection's requests on it are refused. A job that has had no page printing
// or waiting for kIdleJobMs, and no request of its owner under way or ended within that time, no
// longer keeps the others out: another connection's start, selection or closing ends it. A
// request whose client has gone acts on no job. Any thread; never blocks but where said.
class JobOwnership {
public:
    static constexpr uint32_t kIdleJobMs = 10000;  // through the clock's time scale

    explicit JobOwnership(cQvPrinterService& service) : m_service(service) {}
    JobOwnership(const JobOwnership&) = delete;
    JobOwnership& operator=(const JobOwnership&) = delete;

    // How to tell a connection whose client has gone (the transport's); without it every
    // connection counts as there.
    void setGoneCheck(std::function<bool(void* connection)> gone);

    // Whether the connection's client has gone (never without the check).
    bool gone(void* connection) const;

    // The job's connection, where its texts go; null while there is none.
    void* owner() const;
    void setOwner(void* connection);
    // The job is the connection's, or being started by it.
    bool owns(void* connection) const;
    // The connection the job is, or is being started, for, while it runs or is being started
    // (null: none).
    void* holder() const;
    // A job runs or is being started that another connection started.
    bool ofAnother(void* connection) const;
    // What a request of a connection on the job may do, judged when its turn in the printer's
    // line has come (no other request on the job runs meanwhile).
    struct Step {
        // The request may not act on the job.
        bool refused() const { return m_refused; }
        // AnyClient: the owner of the job the request acts on when that is another connection,
        // else null.
        void* otherOwner() const { return m_otherOwner; }
        // TakesOver: the owner whose idle job this request has ended (its state is IDLE now;
        // the caller resets it and tells the owner), else null.
        void* endedOwner() const { return m_endedOwner; }

        bool m_refused = false;
        void* m_otherOwner = nullptr;
        void* m_endedOwner = nullptr;
    };
    // The step of a request of the connection; refused as the access says, and whatever the
    // access but Free when the connection's client has gone. Never blocks.
    Step enter(void* connection, JobAccess access);

    // A request of a connection under way, whatever it asks, from its dispatch until its reply:
    // while one of the owner's runs, and for kIdleJobMs after the last has ended, the job is not
    // idle. Ends when destroyed.
    class Request {
    public:
        Request(JobOwnership& jobs, void* connection);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        JobOwnership& m_jobs;
        void* m_connection;
    };

    // A job start, at its turn: makes the connection the job's, unless another connection's job
    // runs (not taken then; an idle one is ended instead, as for TakesOver) or the connection's
    // client has gone. endStart when its handler has returned; an ended owner is told whether
    // taken or not. Never blocks.
    struct Start {
        bool taken = false;
        void* endedOwner = nullptr;
    };
    Start takeForStart(void* connection);
    void endStart(void* connection);
    // The job has had a page (the print worker, before it counts a page as printed).
    void noteActivity();

    // The connection's client has gone and its clean-up has run: the job is nobody's.
    void departed(void* connection);

private:
    // The connection the job is, or is being started, for.
    void* holderLocked() const { return m_starting ? m_starting : m_owner; }
    // The same while the job runs or is being started, else null: an ended job's owner keeps its
    // texts, not its hold on the others' requests.
    void* runningHolderLocked() const;
    bool goneLocked(void* connection) const { return connection && m_gone && m_gone(connection); }
    bool ofAnotherLocked(void* connection) const;
    // No start, no request of the owner, no page printing or waiting, for kIdleJobMs.
    bool idleLocked() const;
    // Ends the idle job of another connection (state IDLE) and returns its owner.
    void* endIdleLocked();

    cQvPrinterService& m_service;
    mutable std::mutex m_lock;
    void* m_owner = nullptr;     // the job's: its start, the worker's replies, page notices
    void* m_starting = nullptr;  // the connection whose job start runs
    std::vector<void*> m_requests;   // the connection of each request under way
    std::function<bool(void*)> m_gone;
    std::atomic<uint64_t> m_activeMs{0};  // the job's last start, page or owner's request (tick)
};
