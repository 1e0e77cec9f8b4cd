#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "server/ReplySink.h"
#include "server/TaskThreads.h"

class cQvPrinterService;

// The progress pollers: every 500 ms a poller thread of its own asks the printer library for the
// copies it has printed and for firmware-update progress and sends notifications to the client.
// The page poller also keeps the current task's copy counts, which the print worker judges its
// pages by. One poll at a time: a slow library call delays the next tick's poll instead of
// interleaving with it.
class ProgressPoller {
public:
    explicit ProgressPoller(cQvPrinterService& service) : m_service(service) {}
    ~ProgressPoller();  // waits for the poller threads still running
    ProgressPoller(const ProgressPoller&) = delete;
    ProgressPoller& operator=(const ProgressPoller&) = delete;

    // Starts one poller thread (the 500 ms timer's task).
    void startPollerThread();
    // Waits until no poller thread runs, at most until deadlineMs (Clock::tickMs); true when none
    // does. The caller has stopped the timer that starts them.
    bool waitIdle(uint64_t deadlineMs);
    // The body of a poller thread: the page poller, then the firmware poller.
    void pollerThread();
    void getOnPrintPageCompletedApi(ReplySink sink);
    void getOnUpdateFirmwareCompletedApi(ReplySink sink, void* connection);
    // The print worker's poll after each send of a page, whatever the print state and whether
    // or not the job still has a client: the library's reports of that send are taken now, so
    // none is left for a later job.
    void pollAfterPage(ReplySink sink);

private:
    // Takes the library's page reports: copies of the job's page in hand are credited to it and
    // announced to the client that sent the page (when there is one); those of a page whose job
    // has ended are dropped.
    void pollPages(ReplySink sink);

    cQvPrinterService& m_service;
    std::mutex m_pollLock;
    std::atomic<int> m_running{0};
    TaskThreads m_threads;
};
