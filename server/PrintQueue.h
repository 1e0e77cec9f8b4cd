#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "server/PrintTask.h"

// The ring of five page slots between the "commitJob" requests and the print worker.
//
// A commit first reserves its position with a compare-and-exchange that fails while five pages
// are pending, so the ring never overflows even when commits race; it then writes its slot and
// only afterwards publishes the position to the worker, in position order, so the worker never
// reads a slot before it is written. Every reset starts a new epoch: a commit or a finished page
// of an earlier job is dropped instead of landing in the next one.
class PrintQueue {
public:
    static constexpr int kSlots = 5;

    struct Ticket {
        uint32_t epoch = 0;
        int32_t position = -1;
    };
    // A page as the worker hands it to the printer library: copies of the slot's texts, which
    // stay valid whatever resets happen meanwhile.
    struct Page {
        uint32_t epoch = 0;
        int32_t position = -1;
        PrintTask* task = nullptr;
        void* client = nullptr;  // the connection that sent it
        std::string printData;
        std::string imageProcessingInfo;
    };
    enum class Stored {
        Answer,    // stored: answer the commit now
        Deferred,  // stored and the ring is full: the worker answers when a page finishes
        Dropped,   // a reset came first: nothing stored
    };

    PrintQueue() = default;
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // Pages reserved and not yet finished (at most kSlots).
    int32_t reservedPending() const;
    // The job the ring holds pages of: renewed by every reset, so whoever decided something for
    // a job can tell, as it acts, whether that job is still the one running.
    uint32_t epoch() const { return m_epoch.load(); }
    // Claims the next position; nothing while kSlots pages are pending, or when job is given and
    // the ring has been reset since (the page was judged against a job that is gone).
    std::optional<Ticket> reserve(std::optional<uint32_t> job = std::nullopt);
    // Writes the ticket's slot (quantity: nullopt keeps the slot's value) for the client that sent
    // the page; false when a reset came first.
    bool write(const Ticket& ticket, std::string printData, std::string imageProcessingInfo,
               std::optional<int32_t> quantity, void* client = nullptr);
    // Hands a written slot to the worker, after every earlier position.
    Stored publish(const Ticket& ticket);

    // Worker side. Blocks while no page is published; sets `waiting` meanwhile. False on stop;
    // else `job` is the epoch the page was found in.
    bool waitForPage(std::atomic<bool>& waiting, const std::atomic<bool>& stop, uint32_t& job);
    // The next page to print; it becomes the current task and its send starts from zero
    // (diffPrintCount 0, completedPage = cachedPage). No task when a reset emptied the ring.
    Page take();
    bool sameJob(const Page& page) const { return page.epoch == m_epoch.load(); }
    // Credits a copy report of the page in hand: its copies of this send; returns its completed
    // count and the client that sent it. Nothing when that page's job has been reset since it was
    // taken: its copies are no later job's (nullopt).
    struct Credit {
        int32_t completed = 0;
        void* client = nullptr;
    };
    std::optional<Credit> creditCopies(int32_t copies);
    // After a send of the page: keeps its completed count for the next send and adds the send's
    // copies to `printed`, unless the page's job has been reset meanwhile (false).
    bool keepCounts(const Page& page, std::atomic<int>& printed);
    // Advances printPosition past a finished page (unless a reset came first). When the commit
    // that filled the ring is now to be answered: the connection that sent it.
    std::optional<void*> finish(const Page& page);
    // Rewrites the page's job text so that its next send asks for `missing` copies only.
    void rewriteQuantity(const Page& page, int32_t missing);
    // Empties the ring, sets both positions to -1 and starts a new epoch.
    void reset();
    // Wakes every waiter (for the worker's stop).
    void wakeAll();

    int32_t commitPosition() const { return m_commitPosition.load(); }
    int32_t printPosition() const { return m_printPosition.load(); }
    // Published pages not yet finished.
    int32_t pending() const { return commitPosition() - printPosition(); }
    // Pages that still need the printer: those reserved and not finished, but for the one in the
    // worker's hand once all its copies have been reported (only its send's end and its counts
    // are left). Any thread.
    int32_t forThePrinter();
    PrintTask* currentTask() const { return m_currentTask.load(); }
    // The slot of a position (p >= 0), and its texts read under the slot lock: for tests.
    PrintTask& slotOf(int32_t position) { return taskRing[position % kSlots]; }
    std::string slotText(int32_t position, bool printData);

private:
    static uint64_t pack(uint32_t epoch, int32_t position) {
        return (uint64_t(epoch) << 32) | uint32_t(position + 1);
    }

    PrintTask taskRing[kSlots];
    std::atomic<uint64_t> m_reserved{pack(0, -1)};  // epoch and last reserved position
    std::atomic<int32_t> m_commitPosition{-1};       // last published position
    std::atomic<int32_t> m_printPosition{-1};        // last finished position
    std::atomic<uint32_t> m_epoch{0};
    std::atomic<PrintTask*> m_currentTask{nullptr};
    uint32_t m_currentEpoch = 0;  // the epoch the current task was taken in (queue mutex)
    bool m_replyOwed = false;  // a commit filled the ring and has had no reply (queue mutex)
    void* m_replyOwedTo = nullptr;  // the connection of that commit (queue mutex)
    std::mutex queueMutex;   // publication, the worker's wait, printPosition moves
    std::condition_variable taskCv;
    std::mutex m_slotLock;  // the slots' texts
};
