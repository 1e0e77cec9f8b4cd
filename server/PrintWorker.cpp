#include "server/PrintWorker.h"

#include <json/json.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/DeadlineCall.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {


// Faults the client can mend at the printer (cover, paper, page out, print head, ribbon): the
// job pauses and the page is sent again for its missing copies once the client resumes.
bool pauseClass(int code) {
    for (int c : {1, 2, 8, 12, 13, 14, 15, 27})
        if (code == c) return true;
    return false;
}

}  // namespace

PrintWorker::PrintWorker(cQvPrinterService& service) : m_service(service) {}

PrintWorker::~PrintWorker() { stop(); }

void PrintWorker::stop() {
    m_stop = true;
    m_service.printQueue.wakeAll();
    wakePaused();
    if (m_thread.joinable()) m_thread.join();
}

void PrintWorker::start() {
    if (m_thread.joinable()) return;
    m_thread = std::thread([this] {
        sendCommitJob();
        {
            std::lock_guard<std::mutex> lk(m_endLock);
            m_ended = true;
        }
        m_endCv.notify_all();
    });
}

bool PrintWorker::waitEnded(uint64_t deadlineMs) {
    std::unique_lock<std::mutex> lk(m_endLock);
    while (!m_ended) {
        const uint64_t now = platform::Clock::tickMs();
        if (now >= deadlineMs) return false;
        m_endCv.wait_for(lk, std::chrono::milliseconds(deadlineMs - now));
    }
    return true;
}

bool PrintWorker::stopForShutdown(uint64_t pageDeadlineMs, uint64_t endDeadlineMs) {
    cQvPrinterService& s = m_service;
    const bool jobRan = s.jobTakesPages();
    m_stop = true;
    s.printQueue.wakeAll();
    wakePaused();
    bool cut = false;
    std::optional<DeadlineCall> stop;
    if (!waitEnded(pageDeadlineMs)) {
        QV_LOG_INFO << "shut-down: the page in hand is stopped";
        s.m_printState = cQvPrinterService::kStopping;
        // Beside: to a printer that has fallen silent the stop's tries take longer than the
        // whole shut-down may.
        if (s.sdk().stopPrint) stop.emplace(s.sdk().stopPrint);
        cut = true;
    }
    const bool ended = waitEnded(endDeadlineMs) && (!stop || stop->waitEnded(endDeadlineMs));
    if (jobRan && (cut || s.printQueue.pending() > 0)) {
        s.sendReply(failureReply(kShutDownCode, "the print server is shutting down!", "cancel"));
    }
    return ended;
}

void PrintWorker::wakePaused() {
    std::lock_guard<std::mutex> lk(pauseMutex);
    pauseCv.notify_all();
}

std::string PrintWorker::lastWorkerReply() {
    std::lock_guard<std::mutex> lk(replyMutex);
    return m_lastWorkerReply;
}

void PrintWorker::sendCommitJob() {
    while (!m_stop) {
        QV_LOG_INFO << "sendCommitJob begin";
        uint32_t job = 0;
        if (!m_service.printQueue.waitForPage(m_service.workerWaitingForTask, m_stop, job)) return;
        const int state = m_service.m_printState;
        if (state == cQvPrinterService::kIdle || state == cQvPrinterService::kStopping) {
            // The job its page was found in, never one a start has begun since.
            m_service.changeStateToIdleOf(job);
            continue;
        }
        printNextPage();
        QV_LOG_INFO << "sendCommitJob end ";
    }
}

void PrintWorker::printNextPage() {
    cQvPrinterService& s = m_service;
    QV_LOG_INFO << "WaitForSingleObject 2906";
    s.hMutexCommit.wait();
    const PrintQueue::Page page = s.printQueue.take();
    if (!page.task) {  // a reset emptied the ring meanwhile
        s.hMutexCommit.release();
        return;
    }
    ImageSdkStatus status{};
    std::strncpy(status.info, "No error!", sizeof(status.info) - 1);
    // The heartbeat reads the status while a job is open between pages: a read in progress
    // ends before the page goes to the printer.
    { const auto claims = s.holdClaims(); }
    s.sdk().commitJob(page.printData.c_str(), page.imageProcessingInfo.c_str(), &status);
    cachePrintedPageNumber(page);

    // A job reset meanwhile ("stopPrint", "startJob", "endJob"): this page belongs to no job now,
    // and whatever follows must not touch the next one.
    if (!s.printQueue.sameJob(page)) {
        s.hMutexCommit.release();
        return;
    }
    if (s.m_printState == cQvPrinterService::kStopping) {
        if (!s.changeStateToIdleOf(page.epoch)) s.hMutexCommit.release();  // else released by the reset
        return;
    }
    if (page.task->allCopiesOut()) {
        s.jobs.noteActivity();  // the job is not idle from the moment its page stops pending
        const std::optional<void*> answerDue = s.printQueue.finish(page);
        QV_LOG_INFO << "current page print finished";
        if (answerDue) {
            QV_LOG_INFO << "response commitJob ok!";
            // To the commit that filled the ring, whoever holds the job by now.
            s.sendTo(*answerDue, ApiReply::makeResult("commitJob", 0, "commitJob ok!", 0));
        }
        QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 3019";
        s.hMutexCommit.release();
        std::unique_lock<std::mutex> lk(pauseMutex);
        waitWhilePaused(lk);
        QV_LOG_INFO << "ready to print next page";
        return;
    }
    pageUnfinished(page);
}

void PrintWorker::cachePrintedPageNumber(const PrintQueue::Page& page) {
    QV_LOG_INFO << "cachePrintedPageNumber begin";
    platform::Clock::beginHighResolution();
    platform::Clock::sleepMs(kSettleMs);
    platform::Clock::endHighResolution();
    // The library has recorded every copy of this send by now; a poll of our own makes sure they
    // are counted even when the timer's poller is late, and that none is left to be credited to
    // a later job when this page's job has ended or lost its client.
    m_service.poller.pollAfterPage(m_service.replyPath().first);
    if (!m_service.printQueue.keepCounts(page, m_service.m_printedCount)) {
        QV_LOG_INFO << "cachePrintedPageNumber: the page's job has ended";
        return;
    }
    const PrintTask& task = *page.task;
    QV_LOG_INFO << "cachePrintedPageNumber, diffPrintCount:" << task.diffPrintCount.load();
    QV_LOG_INFO << "cachePrintedPageNumber, m_printedCount:" << m_service.m_printedCount.load();
    QV_LOG_INFO << "cachePrintedPageNumber end";
}

void PrintWorker::waitWhilePaused(std::unique_lock<std::mutex>& lk) {
    pauseCv.wait(lk, [this] {
        if (m_stop || m_service.m_printState != cQvPrinterService::kPause) return true;
        QV_LOG_INFO << "print state change to PAUSE";
        m_service.freePrinter();
        return false;
    });
}

std::string PrintWorker::failureReply(int code, const std::string& info, const char* cacheStatus) const {
    Json::Value reply;
    reply["apiName"] = "commitJob";
    reply["resultAck"]["result"] = code != 0 ? -1 : 0;
    reply["resultAck"]["info"] = ApiReply::toUtf8(info);
    reply["resultAck"]["errorCode"] = code;
    if (cacheStatus) reply["resultAck"]["cacheStatus"] = cacheStatus;
    return ApiReply::compact(reply);
}

void PrintWorker::rewriteMissing(const PrintQueue::Page& page) {
    m_service.printQueue.rewriteQuantity(page, page.task->printQuantity - page.task->completedPage);
}

void PrintWorker::pageUnfinished(const PrintQueue::Page& page) {
    cQvPrinterService& s = m_service;
    QV_LOG_INFO << "current page not finished";
    const RequestFields::LibraryError record = RequestFields::lastError(s.sdk(), 0);
    const int code = record.code;
    const std::string info = record.text;
    QV_LOG_INFO << "print state:" << s.m_printState.load() << " error:" << code;

    // The job may have ended while the worker waited for the counts: its page is nobody's now,
    // and the printer may be another job's. While the job holds, the worker's talk about it keeps
    // a new job's start off the printer.
    cQvPrinterService::JobTalk talk(s, page.epoch);
    if (!talk.begun()) {
        QV_LOG_INFO << "the page's job has ended";
        s.hMutexCommit.release();
        return;
    }
    if (pauseClass(code)) {
        s.sdk().endJob();
        QV_LOG_INFO << "endJob after error pause";
        s.sdk().updatePrintCount();
        talk.end();
        rewriteMissing(page);
        pauseOnFault(page, failureReply(code, info, "pause"));
    } else if (s.m_printState == cQvPrinterService::kPause) {
        s.sdk().updatePrintCount();
        talk.end();
        rewriteMissing(page);
        std::unique_lock<std::mutex> lk(pauseMutex);
        QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 2974";
        s.hMutexCommit.release();
        waitWhilePaused(lk);
    } else if (code == 0) {
        // Printed but not confirmed: send the missing copies again, a few times at most.
        if (++page.task->resends > kMaxResends) {
            QV_LOG_ERROR << "page " << page.position + 1 << " not confirmed after " << kMaxResends << " resends";
            s.sdk().endJob();
            talk.end();
            cancelJob(page, failureReply(kUnconfirmedCode, "page not confirmed by the printer!", "cancel"),
                      "ReleaseMutex(hMutexCommit); 2998");
            return;
        }
        talk.end();
        QV_LOG_INFO << "current page unfinished but errorCode is zero,continue to print remain pages";
        rewriteMissing(page);
        QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 2996";
        s.hMutexCommit.release();
    } else {
        QV_LOG_INFO << "current page unfinished, please check";
        s.sdk().endJob();
        talk.end();
        cancelJob(page, failureReply(code, info, "cancel"), "ReleaseMutex(hMutexCommit); 2997");
    }
}

void PrintWorker::pauseOnFault(const PrintQueue::Page& page, std::string reply) {
    cQvPrinterService& s = m_service;
    std::unique_lock<std::mutex> lk(pauseMutex);
    // Paused only while its job still runs: an end or stop that came while the worker talked to
    // the printer stands, and its client has heard of the job's end already.
    bool paused = false;
    s.actOnJob(page.epoch, [&] {
        const int state = s.m_printState;
        if (state != cQvPrinterService::kPrinting && state != cQvPrinterService::kPause) return;
        s.m_printState = cQvPrinterService::kPause;
        paused = true;
    });
    if (!paused) {
        QV_LOG_INFO << "the page's job has ended: no pause";
        s.hMutexCommit.release();
        return;
    }
    {
        std::lock_guard<std::mutex> replyLock(replyMutex);
        m_lastWorkerReply = std::move(reply);
    }
    s.sendTo(page.client, lastWorkerReply());
    QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 2957";
    s.hMutexCommit.release();
    waitWhilePaused(lk);
}

void PrintWorker::cancelJob(const PrintQueue::Page& page, std::string reply, const char* line) {
    cQvPrinterService& s = m_service;
    if (!s.changeStateToIdleOf(page.epoch)) {
        QV_LOG_INFO << "the page's job has ended: nothing to cancel";
        s.hMutexCommit.release();
        return;
    }
    {
        std::lock_guard<std::mutex> lk(replyMutex);
        m_lastWorkerReply = std::move(reply);
    }
    QV_LOG_INFO << line;
    s.hMutexCommit.release();
    s.sendTo(page.client, lastWorkerReply());
}
