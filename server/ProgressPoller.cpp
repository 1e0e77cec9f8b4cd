/*
 * Fetches print and firmware-update progress from the library and sends it to clients as JSON
 * notices. Each started poller makes a single pass on its own thread: pages first, if a job
 * connection is set, then the update. Page polling can also be entered directly through
 * pollAfterPage, and a mutex keeps those passes apart. m_running counts the pollers at work, and
 * both the destructor and waitIdle watch it.
 */
#include "server/ProgressPoller.h"

#include <json/json.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

void send(ReplySink sink, void* connection, const Json::Value& notice) {
    const std::string text = ApiReply::styled(notice);
    sink(connection, text.data(), static_cast<int>(text.size()));
}

// Printers that report no firmware-update progress.
bool withoutUpdateProgress(const std::string& name) {
    // A match anywhere in the name counts, so a name with a serial or prefix around the model is
    // caught as well.
    for (const char* model : {"K33", "K68", "G9"})
        if (name.find(model) != std::string::npos) return true;
    return false;
}

}  // namespace

// The threads use this object, so destruction blocks until the count is zero, with no time limit.
ProgressPoller::~ProgressPoller() {
    while (m_running.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The deadline is a point on the tickMs clock, not a duration. The count is looked at first, so an
// idle poller gives true even when the deadline has passed.
bool ProgressPoller::waitIdle(uint64_t deadlineMs) {
    while (m_running.load() > 0) {
        if (platform::Clock::tickMs() >= deadlineMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ProgressPoller::startPollerThread() {
    // Counted before the thread exists, so a waiter cannot see zero between the start and the
    // thread's first step. A failed start takes the count back below.
    ++m_running;
    try {
        m_threads.run([this] {
            pollerThread();
            // Comes last in the thread's work: once the count is zero the destructor may finish,
            // so no member may be touched after it.
            --m_running;
        });
    } catch (const std::system_error& e) {
        --m_running;
        QV_LOG_ERROR << "poller thread not started:" << e.what();
    }
}

void ProgressPoller::pollerThread() {
    // Page notices belong to the job, update progress to the update: each to the client that
    // started it.
    const auto [sink, jobConnection] = m_service.replyPath();
    // The connection only decides whether to poll; each page notice is addressed by the credit it
    // gets in pollPages.
    if (jobConnection) getOnPrintPageCompletedApi(sink);
    const auto [updateSink, updateConnection] = m_service.updatePath();
    getOnUpdateFirmwareCompletedApi(updateSink, updateConnection);
}

void ProgressPoller::getOnPrintPageCompletedApi(ReplySink sink) {
    if (m_service.m_printState == cQvPrinterService::kIdle || !sink || !m_service.printQueue.currentTask()) return;
    pollPages(sink);
}

void ProgressPoller::pollAfterPage(ReplySink sink) { pollPages(sink); }

void ProgressPoller::pollPages(ReplySink sink) {
    // Held while the pages are fetched, credited and sent, so two passes cannot mix their notices.
    // The mutex is not recursive: a sink must not call back into page polling.
    std::lock_guard<std::mutex> lk(m_pollLock);
    // The job may have ended while this thread waited for the lock, so the caller's earlier check
    // is not enough.
    if (!m_service.printQueue.currentTask()) return;
    const SdkApi& sdk = m_service.sdk();
    int* pages = nullptr;
    int* copies = nullptr;
    double* lengths = nullptr;
    char** epcCodes = nullptr;
    if (!sdk.onPrintPageCompleted(&pages, &copies, &lengths, &epcCodes)) return;
    QV_LOG_INFO << "getOnPrintPageCompletedApi begin";
    // Element 0 holds the array's length including itself: 3 means entries at 1 and 2, and 0 or 1
    // means none.
    const int count = pages && copies ? pages[0] : 0;
    for (int i = 1; i < count; ++i) {
        QV_LOG_INFO << "intPage[i] is " << pages[i];
        QV_LOG_INFO << "intPageNumber[i] is " << copies[i];
        // Credited and addressed in one step: to the page's own client, whoever holds the job by
        // the time the notice goes.
        const std::optional<PrintQueue::Credit> credit = m_service.printQueue.creditCopies(copies[i]);
        if (!credit) {
            QV_LOG_INFO << "copies of a page whose job has ended, not reported: " << copies[i];
            continue;
        }
        // Skipped only after crediting, so copies still count towards the job when there is no one
        // to tell.
        if (copies[i] == 0 || !sink || !credit->client) continue;
        // Two decimals, as in "50.00"; the text stays empty when the library gave no lengths.
        char length[32] = "";
        if (lengths) std::snprintf(length, sizeof(length), "%.2f", lengths[i]);
        Json::Value notice;
        notice["apiName"] = "commitJob";
        Json::Value& ack = notice["resultAck"];
        ack["printQuantity"] = pages[i];
        ack["onPrintPageCompleted"] = credit->completed;
        ack["onPrintPageLengthCompleted"] = length;
        ack["onPrintEPCCodeCompleted"] = ApiReply::toUtf8(epcCodes && epcCodes[i] ? epcCodes[i] : "");
        ack["errorCode"] = 0;
        ack["info"] = "";
        send(sink, credit->client, notice);
    }
    if (epcCodes) sdk.freeDatas(reinterpret_cast<void**>(epcCodes), count);
    sdk.freeData(pages);
    sdk.freeData(lengths);
    sdk.freeData(copies);
    QV_LOG_INFO << "getOnPrintPageCompletedApi end";
}

void ProgressPoller::getOnUpdateFirmwareCompletedApi(ReplySink sink, void* connection) {
    // Update notices go to the connection passed in, without the page lock or any job lookup.
    if (!sink || !connection || withoutUpdateProgress(m_service.selectedPrinterName())) return;
    const SdkApi& sdk = m_service.sdk();
    int* values = sdk.onUpdateFirmwareCompleted();
    if (!values) return;
    // Same layout as the page arrays: values[0] of 4 sends the entries at 1, 2 and 3, one notice
    // each.
    for (int i = 1; i < values[0]; ++i) {
        Json::Value notice;
        notice["apiName"] = "updateFirmware";
        notice["resultAck"]["onUpdateFirmwareCompleted"] = values[i];
        notice["resultAck"]["errorCode"] = 0;
        notice["resultAck"]["info"] = "";
        send(sink, connection, notice);
    }
    sdk.freeData(values);
}
