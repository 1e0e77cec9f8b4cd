/*
 * Passes pages from request threads to the print worker by position. A request calls reserve(),
 * write() and publish() in that order; the worker's side is waitForPage() and take(), then
 * creditCopies() and keepCounts() for a send and finish() once the page is done. queueMutex guards
 * publication and finishing, m_slotLock the slot texts, and where both are needed queueMutex is
 * taken first. reserve() takes neither and relies on one atomic word that holds epoch and position
 * together.
 */
#include "server/PrintQueue.h"

#include <json/json.h>

#include "server/ApiReply.h"
#include "unit/log/Log.h"

int32_t PrintQueue::reservedPending() const {
    // The low half stores the position plus one: a stored 4 means position 3 was reserved last,
    // and with position 0 finished, 3 pages are pending.
    return int32_t(uint32_t(m_reserved.load())) - 1 - m_printPosition.load();
}

int32_t PrintQueue::forThePrinter() {
    std::lock_guard<std::mutex> lk(queueMutex);
    int32_t pages = reservedPending();
    const PrintTask* inHand = m_currentTask.load();
    if (pages > 0 && m_currentEpoch == m_epoch.load() && inHand == &slotOf(m_printPosition.load() + 1) &&
        inHand->allCopiesOut()) {
        --pages;
    }
    return pages;
}

std::optional<PrintQueue::Ticket> PrintQueue::reserve(std::optional<uint32_t> job) {
    uint64_t current = m_reserved.load();
    for (;;) {
        const uint32_t epoch = uint32_t(current >> 32);
        if (job && *job != epoch) return std::nullopt;
        const int32_t last = int32_t(uint32_t(current)) - 1;
        if (last - m_printPosition.load() >= kSlots) return std::nullopt;
        // A failed exchange reloads current, so epoch and room are judged afresh. With position 4
        // reserved and none finished, 4 - (-1) = 5 and the next claim is refused.
        if (m_reserved.compare_exchange_weak(current, pack(epoch, last + 1))) return Ticket{epoch, last + 1};
    }
}

bool PrintQueue::write(const Ticket& ticket, std::string printData, std::string imageProcessingInfo,
                       std::optional<int32_t> quantity, void* client) {
    std::lock_guard<std::mutex> lk(m_slotLock);
    // reset() raises the epoch while holding this lock, so an old ticket cannot write into a
    // cleared slot.
    if (m_epoch.load() != ticket.epoch) return false;
    PrintTask& slot = slotOf(ticket.position);
    if (quantity) slot.printQuantity = *quantity;
    slot.printPage = ticket.position + 1;
    slot.printData = std::move(printData);
    slot.imageProcessingInfo = std::move(imageProcessingInfo);
    slot.client = client;
    return true;
}

PrintQueue::Stored PrintQueue::publish(const Ticket& ticket) {
    std::unique_lock<std::mutex> lk(queueMutex);
    // Publication in position order: an earlier commit still writing its slot goes first.
    taskCv.wait(lk, [&] {
        return m_epoch.load() != ticket.epoch || m_commitPosition.load() == ticket.position - 1;
    });
    // The wait also ends on a reset, so the epoch is tested again before publishing. A reserved
    // position that is never published holds back the later ones until reset().
    if (m_epoch.load() != ticket.epoch) return Stored::Dropped;
    m_commitPosition = ticket.position;
    const bool full = m_commitPosition.load() - m_printPosition.load() >= kSlots;
    if (full) {
        m_replyOwed = true;
        m_replyOwedTo = slotOf(ticket.position).client.load();
    }
    taskCv.notify_all();
    return full ? Stored::Deferred : Stored::Answer;
}

bool PrintQueue::waitForPage(std::atomic<bool>& waiting, const std::atomic<bool>& stop, uint32_t& job) {
    std::unique_lock<std::mutex> lk(queueMutex);
    while (m_commitPosition.load() == m_printPosition.load() && !stop.load()) {
        QV_LOG_INFO << "print task queue is empty, begin wait";
        waiting = true;
        taskCv.wait(lk);
    }
    waiting = false;
    job = m_epoch.load();
    return !stop.load();
}

PrintQueue::Page PrintQueue::take() {
    std::lock_guard<std::mutex> queue(queueMutex);
    std::lock_guard<std::mutex> slots(m_slotLock);
    Page page;
    page.epoch = m_epoch.load();
    page.position = m_printPosition.load() + 1;
    if (page.position > m_commitPosition.load()) return page;
    PrintTask& slot = slotOf(page.position);
    slot.diffPrintCount = 0;
    // On a resend cachedPage holds the copies already out, so the count goes on from there.
    slot.completedPage = slot.cachedPage.load();
    page.task = &slot;
    page.client = slot.client.load();
    page.printData = slot.printData;
    page.imageProcessingInfo = slot.imageProcessingInfo;
    m_currentTask = &slot;
    m_currentEpoch = page.epoch;
    return page;
}

std::optional<PrintQueue::Credit> PrintQueue::creditCopies(int32_t copies) {
    std::lock_guard<std::mutex> lk(queueMutex);
    PrintTask* task = m_currentTask.load();
    if (!task || m_currentEpoch != m_epoch.load()) return std::nullopt;
    // copies is the total for this send, not an increment: with 2 cached, reports of 1 and then 3
    // give 3 and then 5.
    task->diffPrintCount = copies;
    task->completedPage = copies + task->cachedPage.load();
    return Credit{task->completedPage.load(), task->client.load()};
}

bool PrintQueue::keepCounts(const Page& page, std::atomic<int>& printed) {
    std::lock_guard<std::mutex> lk(queueMutex);
    if (!sameJob(page)) return false;
    page.task->cachedPage = page.task->completedPage.load();
    printed += page.task->diffPrintCount.load();
    return true;
}

std::optional<void*> PrintQueue::finish(const Page& page) {
    std::lock_guard<std::mutex> lk(queueMutex);
    if (!sameJob(page)) return std::nullopt;
    ++m_printPosition;
    page.task->cachedPage = 0;
    page.task->resends = 0;
    std::optional<void*> due;
    if (m_replyOwed) due = m_replyOwedTo;
    m_replyOwed = false;
    taskCv.notify_all();
    return due;
}

void PrintQueue::rewriteQuantity(const Page& page, int32_t missing) {
    std::lock_guard<std::mutex> lk(m_slotLock);
    if (!sameJob(page)) return;
    Json::Value job;
    if (!ApiReply::parse(page.task->imageProcessingInfo, job) || !job.isObject()) return;
    // Changes the slot, not the page's own copy, so the new text is seen at the next take(). With
    // 5 asked and 3 out, missing is 2.
    job["printerImageProcessingInfo"]["printQuantity"] = Json::UInt(missing);
    page.task->imageProcessingInfo = ApiReply::compact(job);
}

void PrintQueue::reset() {
    std::lock_guard<std::mutex> queue(queueMutex);
    std::lock_guard<std::mutex> slots(m_slotLock);
    const uint32_t epoch = m_epoch.load() + 1;
    // m_currentTask is left as it is; creditCopies() turns late reports away because
    // m_currentEpoch no longer matches.
    m_epoch = epoch;
    for (PrintTask& slot : taskRing) {
        slot.printData.clear();
        slot.imageProcessingInfo.clear();
        slot.printQuantity = 0;
        slot.printPage = 0;
        slot.completedPage = 0;
        slot.cachedPage = 0;
        slot.resends = 0;
        slot.client = nullptr;
    }
    m_printPosition = -1;
    m_commitPosition = -1;
    m_reserved = pack(epoch, -1);
    m_replyOwed = false;
    m_replyOwedTo = nullptr;
    taskCv.notify_all();
}

void PrintQueue::wakeAll() {
    // Holding the mutex keeps the wake from falling between the worker's test of stop and its
    // wait, provided stop is set before this call.
    std::lock_guard<std::mutex> lk(queueMutex);
    taskCv.notify_all();
}

std::string PrintQueue::slotText(int32_t position, bool printData) {
    std::lock_guard<std::mutex> lk(m_slotLock);
    const PrintTask& slot = slotOf(position);
    return printData ? slot.printData : slot.imageProcessingInfo;
}
