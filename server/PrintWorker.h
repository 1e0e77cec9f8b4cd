#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/PrintQueue.h"

class cQvPrinterService;

// The print worker: takes the pages out of the ring one at a time and hands each to the printer
// library under the commit mutex, then judges the page from its copy counts and the library's
// last-error record: finished, paused (cover, paper, ribbon faults, or the client's pause),
// resent for its missing copies, or cancelled.
//
// Waits are predicate waits, and every state change that ends a wait is notified under the
// waiting mutex, so neither a lost nor a spurious wake-up can hang or unpause a job.
class PrintWorker {
public:
    static constexpr uint32_t kSettleMs = 700;  // after each send, before the counts are read
    // Sends of one page that the printer prints without confirming every copy and without an
    // error; the next such send cancels the job.
    static constexpr int32_t kMaxResends = 3;
    static constexpr int kUnconfirmedCode = 22;
    static constexpr int kShutDownCode = -1;  // pages left unprinted by the server's shut-down

    explicit PrintWorker(cQvPrinterService& service);
    ~PrintWorker();  // stop()
    PrintWorker(const PrintWorker&) = delete;
    PrintWorker& operator=(const PrintWorker&) = delete;

    void start();
    // Stops the thread after the page in hand and waits for it: the server's shut-down, before
    // the log and the library go at the process's end.
    void stop();
    // The server's shut-down, bounded: takes no further page; the page in hand may finish until
    // pageDeadlineMs (Clock::tickMs), after which the job is stopped on the printer (the copy
    // under way ends). A job left with pages unprinted is reported to its client as cancelled.
    // Blocks until endDeadlineMs at most, whatever the printer does; true when the thread, and
    // the stop if one was made, have ended by then.
    bool stopForShutdown(uint64_t pageDeadlineMs, uint64_t endDeadlineMs);
    // Wakes a worker held by a pause so that it looks at the print state again.
    void wakePaused();
    std::string lastWorkerReply();

private:
    void sendCommitJob();
    void printNextPage();
    void cachePrintedPageNumber(const PrintQueue::Page& page);
    // Holds the worker while the job is paused; the printer is freed meanwhile (unless a request
    // holds it). Takes pauseMutex.
    void waitWhilePaused(std::unique_lock<std::mutex>& lk);
    void pageUnfinished(const PrintQueue::Page& page);
    // The worker's acts on the page's job: each only while that job is still the one running (an
    // end or a new start that came while the worker talked to the printer stands); a job gone
    // meanwhile is left alone and nobody is told. They release hMutexCommit.
    void pauseOnFault(const PrintQueue::Page& page, std::string reply);
    void cancelJob(const PrintQueue::Page& page, std::string reply, const char* line);
    std::string failureReply(int code, const std::string& info, const char* cacheStatus) const;
    // Waits until the thread has left its loop, at most until deadlineMs; true when it has.
    bool waitEnded(uint64_t deadlineMs);
    void rewriteMissing(const PrintQueue::Page& page);

    cQvPrinterService& m_service;
    std::atomic<bool> m_stop{false};
    std::mutex pauseMutex;
    std::condition_variable pauseCv;
    std::mutex replyMutex;
    std::string m_lastWorkerReply;
    std::mutex m_endLock;
    std::condition_variable m_endCv;
    bool m_ended = false;
    std::thread m_thread;
};
