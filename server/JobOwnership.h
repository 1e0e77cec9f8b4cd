#pragma once
#include <condition_variable>
#include <mutex>

class cQvPrinterService;

// Whose the print job is. A job belongs to the connection (the transport's token, ReplySink.h)
// that started it: its texts go there, and while it runs (printing or paused) or is being
// started, another connection's requests on it are refused. Any thread; never blocks but where
// said.
class JobOwnership {
public:
    explicit JobOwnership(cQvPrinterService& service) : m_service(service) {}
    JobOwnership(const JobOwnership&) = delete;
    JobOwnership& operator=(const JobOwnership&) = delete;

    // The job's connection; null while there is none.
    void* owner() const;
    void setOwner(void* connection);
    bool owns(void* connection) const;
    // A job runs or is being started that another connection started.
    bool ofAnother(void* connection) const;
    // A job start: makes the connection the job's, unless another connection's job runs or is
    // being started (false then); endStart when its handler has returned.
    bool takeForStart(void* connection);
    void endStart(void* connection);

private:
    bool ofAnotherLocked(void* connection) const;

    cQvPrinterService& m_service;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    void* m_owner = nullptr;     // the job's: its start, the worker's replies, page notices
    void* m_starting = nullptr;  // the connection whose job start runs
};
