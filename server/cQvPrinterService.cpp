/*
 * Carries out the state changes the request threads, the print worker, the heartbeat and the
 * updates share: who has the printer, which job is current, where texts go and when waits end.
 * Taking the printer goes through takeFreeLocked, with m_promised putting waiting starts ahead of
 * later requests. A job is known by the queue's epoch, so a decision made for one job is checked
 * against the epoch under m_jobLock before it takes effect. Locks are taken in one direction: page
 * gate, then claim lock, then hold lock. The job, stop and reply locks are held only briefly,
 * never over a call into the printer library.
 */
#include "server/cQvPrinterService.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/Clock.h"
#include "server/JobControlApi.h"
#include "server/PrinterSelectionApi.h"
#include "unit/log/Log.h"
#include "unit/log/LogUnit.h"

namespace {

// The server's log: one glog serves the whole process here, so this is the log unit's own
// set-up. It comes first and so owns glog: the library's set-up and shut-down leave it alone.
void initServerLog(const std::string& folder) { qvlog::LogUnit::init(folder); }

}  // namespace

// The log is set up before the binding, so whatever the binding logs has somewhere to go. The
// function table is taken over whether or not the binding succeeded, so the result has to be
// looked at before the library is used.
bool cQvPrinterService::initService() {
    initServerLog(kLogFolder);
    const bool bound = m_sdkBinding.loadPrinterSdk();
    m_sdk = m_sdkBinding.api();
    return bound;
}

void cQvPrinterService::setReplySink(ReplySink sink) {
    std::lock_guard<std::mutex> lk(m_replyLock);
    replySink = sink;
}

void cQvPrinterService::setReplyPath(ReplySink sink, void* jobConnection) {
    setReplySink(sink);
    jobs.setOwner(jobConnection);
}

void cQvPrinterService::setUpdateConnection(void* connection) {
    std::lock_guard<std::mutex> lk(m_replyLock);
    m_updateConnection = connection;
}

// m_replyLock is let go before the job's owner is asked for, so the pair is not one snapshot: the
// owner may change between the two reads. updatePath reads both of its values under the one lock.
std::pair<ReplySink, void*> cQvPrinterService::replyPath() {
    ReplySink sink;
    {
        std::lock_guard<std::mutex> lk(m_replyLock);
        sink = replySink;
    }
    return {sink, jobs.owner()};
}

std::pair<ReplySink, void*> cQvPrinterService::updatePath() {
    std::lock_guard<std::mutex> lk(m_replyLock);
    return {replySink, m_updateConnection};
}

// Example: A has the printer and B starts. The list is empty, taking fails, the holder is A, so B
// is appended and gets Promised. C then finds B at the back and is appended after it; C asking
// again finds itself there and gets Overlap. Only the back is compared, so B asking again now
// would be entered a second time; claimPromised and dropPromise remove one entry per call.
cQvPrinterService::StartClaim cQvPrinterService::claimForStart(void* connection) {
    const auto claims = holdClaims();
    std::lock_guard<std::mutex> lk(m_holdLock);
    if (m_promised.empty() && takeFreeLocked(connection)) return StartClaim::Claimed;
    // Who has it: the last start it is promised to, else whoever took it.
    void* holder = !m_promised.empty() ? m_promised.back() : (printerFree ? nullptr : m_claimer);
    if (!holder || holder == connection) return StartClaim::Overlap;
    m_promised.push_back(connection);
    return StartClaim::Promised;
}

bool cQvPrinterService::holdPrinter(void* connection) {
    const auto claims = holdClaims();
    std::lock_guard<std::mutex> lk(m_holdLock);
    // A promise refuses the hold even while the printer happens to be free, for instance between
    // one holder's release and the promised start's turn.
    if (!m_promised.empty() || !takeFreeLocked(connection)) return false;
    m_printerHeld = true;
    return true;
}

// Testing and clearing the flag are one atomic step, and m_claimer is written only after it
// succeeds, so a failed attempt leaves the present holder's name in place.
bool cQvPrinterService::takeFreeLocked(void* connection) {
    bool expected = true;
    if (!printerFree.compare_exchange_strong(expected, false)) return false;
    m_claimer = connection;
    return true;
}

// The gate stays held from the look at the pages until m_heldForUpdate is set. A page passing the
// gate earlier is already in the queue and seen here; one passing later sees the hold. Setting the
// flag after the gate is released would let a page slip in between.
cQvPrinterService::UpdateHold cQvPrinterService::holdPrinterForUpdate(void* connection) {
    std::lock_guard<std::mutex> gate(m_pageGateLock);
    if (pagesOnTheLine()) return UpdateHold::PagesOnTheLine;
    if (!holdPrinter(connection)) return UpdateHold::PrinterTaken;
    m_heldForUpdate = true;
    return UpdateHold::Held;
}

// Does not check who calls, so only the holder may. Promises stay in the list, and the next
// holdPrinter is refused until they are claimed or dropped.
void cQvPrinterService::releasePrinter() {
    std::lock_guard<std::mutex> lk(m_holdLock);
    m_heldForUpdate = false;
    m_printerHeld = false;
    m_claimer = nullptr;
    printerFree = true;
}

// The claim lock is kept through the wait, so no other claim overtakes this start once the restart
// ends. The restart's destructor needs only m_holdLock, which the wait gives up, so it can still
// finish.
bool cQvPrinterService::claimPromised(void* connection) {
    const auto claims = holdClaims();
    std::unique_lock<std::mutex> lk(m_holdLock);
    // A resume of the paused job may have cleared the printer beside the line: the start came
    // first, so it claims the printer once that restart has ended rather than losing it.
    m_restarted.wait(lk, [this] { return m_restarting == 0; });
    const auto it = std::find(m_promised.begin(), m_promised.end(), connection);
    // The promise is used up even when the claim below fails, so a false result leaves no entry
    // behind for this turn.
    if (it != m_promised.end()) m_promised.erase(it);
    return takeFreeLocked(connection);
}

void cQvPrinterService::dropPromise(void* connection) {
    std::lock_guard<std::mutex> lk(m_holdLock);
    const auto it = std::find(m_promised.begin(), m_promised.end(), connection);
    if (it != m_promised.end()) m_promised.erase(it);
}

cQvPrinterService::Restart::Restart(cQvPrinterService& s) : service(s) {
    std::lock_guard<std::mutex> lk(s.m_holdLock);
    ++s.m_restarting;
}

// The printer is set free under the same lock as the count, before the notification, so a start
// woken in claimPromised finds the flag already set.
cQvPrinterService::Restart::~Restart() {
    {
        std::lock_guard<std::mutex> lk(service.m_holdLock);
        --service.m_restarting;
        // Cleared by the resume alone (nobody claims or holds it), while the job prints.
        if (!service.printerFree && !service.m_printerHeld && !service.m_claimer &&
            service.m_printState == kPrinting && service.firmwareIdle) {
            service.printerFree = true;
        }
    }
    service.m_restarted.notify_all();
}

void cQvPrinterService::freePrinter() {
    std::lock_guard<std::mutex> lk(m_holdLock);
    if (m_printerHeld) return;
    m_claimer = nullptr;
    printerFree = true;
}

void cQvPrinterService::sendReply(const std::string& text) { sendTo(replyPath().second, text); }

// The sink is copied out so that m_replyLock is not held during a send, which may be slow. A sink
// replaced meanwhile can therefore still receive this one text.
void cQvPrinterService::sendTo(void* connection, const std::string& text) {
    ReplySink sink;
    {
        std::lock_guard<std::mutex> lk(m_replyLock);
        sink = replySink;
    }
    if (!sink) return;
    platform::MutexLock send(hMutexSend);
    sink(connection, text.data(), static_cast<int>(text.size()));
}

bool cQvPrinterService::autoConnectPrinter(const std::function<bool()>& stillWanted) {
    if (char* list = m_sdk.getAllPrinters()) m_sdk.freeData(list);
    std::unique_lock<SwitchLock> alone(selectionLock);
    if (stillWanted && !stillWanted()) return false;
    char name[kSelectPrinterNameCapacity] = {};
    int port = -1;
    const bool selected = m_sdk.selectPrinter(name, &port);
    // Runs before the result is looked at: a failed selection ends the current job too.
    resetJob();
    if (!selected) return false;
    name[sizeof(name) - 1] = '\0';  // the library writes the name back; never read past the buffer
    printerSelected = true;
    setSelectedPrinter(name, port);
    m_sdk.getProtocolVersion();
    return true;
}

void cQvPrinterService::beginStopping() {
    {
        std::lock_guard<std::mutex> lk(m_stopLock);
        // Set under the lock settle waits with; otherwise a waiter that had just checked the flag
        // but was not yet asleep would miss the notification and sleep its full time.
        stopping = true;
    }
    m_stopped.notify_all();
    // What waits in the printer's line begins nothing now, nor a start waiting for another
    // talk: the shut-down waits only for the work already under way.
    line.close();
    {
        std::lock_guard<std::mutex> lk(m_jobLock);
        m_talksClosed = true;
    }
    m_jobTalked.notify_all();
}

// Only a wait with endsWithWork looks at m_workCut; other waits are woken by a cut but go back to
// sleep for the rest of their time.
void cQvPrinterService::settle(uint32_t ms, bool endsWithWork) {
    std::unique_lock<std::mutex> lk(m_stopLock);
    m_stopped.wait_for(lk, std::chrono::milliseconds(platform::Clock::scaled(ms)),
                       [&] { return stopping.load() || (endsWithWork && m_workCut); });
}

void cQvPrinterService::beginWork() {
    std::lock_guard<std::mutex> lk(m_stopLock);
    m_workCut = false;
}

bool cQvPrinterService::workCut() {
    std::lock_guard<std::mutex> lk(m_stopLock);
    return m_workCut;
}

void cQvPrinterService::cutWork() {
    // Raised first: an update whose turn has begun but whose transfer has not looks at it
    // before it starts.
    {
        std::lock_guard<std::mutex> lk(m_stopLock);
        m_workCut = true;
    }
    m_stopped.notify_all();
    // The library takes a cancel only once the transfer runs: asked again until it takes one or
    // the update has ended (its transfer bounds this).
    for (bool told = false; !firmwareIdle || !frontpanelIdle;) {
        if (!told) QV_LOG_INFO << "the last client has gone: the running update is cancelled";
        told = true;
        // Raised before the library is asked, so an update that the cancel ends already finds it
        // set.
        updateCancelled = true;
        if (!firmwareIdle && m_sdk.cancleUpdateFirmware && m_sdk.cancleUpdateFirmware()) return;
        if (!frontpanelIdle && m_sdk.cancleUpdateFrontpanel && m_sdk.cancleUpdateFrontpanel()) return;
        std::unique_lock<std::mutex> lk(m_stopLock);
        if (m_stopped.wait_for(lk, std::chrono::milliseconds(platform::Clock::scaled(kCutLookMs)),
                               [this] { return stopping.load(); })) {
            return;
        }
    }
}

// Without a job to compare, the reset cannot be refused, so the optional always holds a value
// here.
uint32_t cQvPrinterService::resetJob() { return *resetJobLocked(std::nullopt); }

bool cQvPrinterService::resetJobOf(uint32_t job) { return resetJobLocked(job).has_value(); }

// Example: a caller decided for job 7, but another reset has since made the job 8. The comparison
// fails and nothing is touched, neither the new job's pages nor the printer's claim nor any mutex.
std::optional<uint32_t> cQvPrinterService::resetJobLocked(std::optional<uint32_t> job) {
    QV_LOG_INFO << "resetJob begin";
    uint32_t renewed;
    {
        std::lock_guard<std::mutex> lk(m_jobLock);
        if (job && *job != printQueue.epoch()) {
            QV_LOG_INFO << "resetJob: the job has been reset already";
            return std::nullopt;
        }
        printQueue.reset();
        renewed = printQueue.epoch();
        m_printedCount = 0;
        m_totalPrintCount = 0;
        m_printState = kIdle;
    }
    // Follows the release of m_jobLock, so the job lock and the hold lock are not nested. The
    // paused worker is woken after the state has become idle, so it does not wake to a job that
    // still looks paused.
    freePrinter();
    printWorker.wakePaused();
    // Frees only the mutexes the calling thread holds.
    hMutexCommit.release();
    hMutexPause.release();
    hMutexTask.release();
    hMutexSend.release();
    QV_LOG_INFO << "resetJob end";
    return renewed;
}

// m_jobLock is not recursive: act must not call anything here that takes it, such as resetJob,
// pagesOnTheLine or a JobTalk constructor, or the thread blocks on itself.
bool cQvPrinterService::actOnJob(uint32_t job, const std::function<void()>& act) {
    std::lock_guard<std::mutex> lk(m_jobLock);
    if (job != printQueue.epoch()) return false;
    act();
    return true;
}

cQvPrinterService::JobTalk::JobTalk(cQvPrinterService& s) : m_service(s) {
    std::lock_guard<std::mutex> lk(s.m_jobLock);
    ++s.m_jobTalks;
    m_begun = true;
}

cQvPrinterService::JobTalk::JobTalk(cQvPrinterService& s, uint32_t job) : m_service(s) {
    std::lock_guard<std::mutex> lk(s.m_jobLock);
    if (job != s.printQueue.epoch()) return;
    ++s.m_jobTalks;
    m_begun = true;
}

cQvPrinterService::JobTalk::JobTalk(cQvPrinterService& s, AfterOthers) : m_service(s) {
    std::unique_lock<std::mutex> lk(s.m_jobLock);
    s.m_jobTalked.wait(lk, [&s] { return s.m_jobTalks == 0 || s.m_talksClosed; });
    if (s.m_talksClosed) return;
    // Counted under the same lock hold that saw zero, so of two starts woken together one begins
    // and the other goes on waiting.
    ++s.m_jobTalks;
    m_begun = true;
}

// m_begun is cleared first, so an explicit end followed by the destructor lowers the count once,
// and a talk that never began lowers nothing.
void cQvPrinterService::JobTalk::end() {
    if (!m_begun) return;
    m_begun = false;
    {
        std::lock_guard<std::mutex> lk(m_service.m_jobLock);
        --m_service.m_jobTalks;
    }
    m_service.m_jobTalked.notify_all();
}

bool cQvPrinterService::pagesOnTheLine() {
    // Read once, so the checks below all judge the same state even if the job changes meanwhile.
    const int state = m_printState;
    if (state == kPrinting && printQueue.forThePrinter() > 0) return true;
    {
        std::lock_guard<std::mutex> lk(m_jobLock);
        if (m_jobTalks > 0) return true;
    }
    if (state == kStopping) return true;
    // Not printing, yet a page is in hand (the printer is cutting it short, or sending the rest of
    // a page whose job has ended): the page's conversation is not over.
    if (state != kPrinting && !hMutexCommit.heldByCaller()) {
        // A zero wait only probes: failure means another thread has the page in hand, success is
        // undone at once. Example: paused, no talks, the worker still holding the mutex gives
        // true; once it lets go, false.
        if (!hMutexCommit.wait(0)) return true;
        hMutexCommit.release();
    }
    return false;
}

void cQvPrinterService::changeStateToIdle() { changeStateToIdleLocked(std::nullopt); }

bool cQvPrinterService::changeStateToIdleOf(uint32_t job) { return changeStateToIdleLocked(job); }

bool cQvPrinterService::changeStateToIdleLocked(std::optional<uint32_t> job) {
    QV_LOG_INFO << "changeStateToIdle";
    // A refused reset returns before the library call, so a late end of an old job does not reset
    // the printer under a new one.
    if (!resetJobLocked(job)) return false;
    if (m_sdk.resetPrinterStuts) m_sdk.resetPrinterStuts();
    QV_LOG_INFO << "print state change to IDLE";
    return true;
}

std::string cQvPrinterService::stopPrintApi() { return JobControlApi::stopPrintApi(*this, jobId()); }

std::string cQvPrinterService::closePrinterApi() { return PrinterSelectionApi::closePrinterApi(*this); }

std::string cQvPrinterService::selectedPrinterName() const {
    std::lock_guard<std::mutex> hold(m_selectionLock);
    return m_selectedPrinterName;
}

int cQvPrinterService::selectedPrinterPort() const {
    std::lock_guard<std::mutex> hold(m_selectionLock);
    return m_selectedPrinterPort;
}

void cQvPrinterService::setSelectedPrinter(const std::string& name, int port) {
    std::lock_guard<std::mutex> hold(m_selectionLock);
    m_selectedPrinterName = name;
    m_selectedPrinterPort = port;
}

// The copy is made while the lock is held, so the caller may read or change its value freely
// without affecting the stored one.
Json::Value cQvPrinterService::drawingBoardInfo() const {
    std::lock_guard<std::mutex> hold(m_drawingBoardLock);
    return m_drawingBoardInfo;
}

void cQvPrinterService::setDrawingBoardInfo(Json::Value info) {
    std::lock_guard<std::mutex> hold(m_drawingBoardLock);
    m_drawingBoardInfo = std::move(info);
}

std::string cQvPrinterService::fontPath() const {
    std::lock_guard<std::mutex> hold(m_drawingBoardLock);
    return m_fontPath;
}

void cQvPrinterService::setFontPath(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_drawingBoardLock);
    m_fontPath = path;
}

ImageSdkFunctions* cQvPrinterService::bindImageSdkOnce() {
    std::lock_guard<std::mutex> hold(m_imageSdkBindLock);
    if (ImageSdkFunctions* bound = imageSdkFunctions.load()) return bound;
    auto record = std::make_unique<ImageSdkFunctions>();
    if (!bindImageSdk(*record, imageSdkLibraryName)) return nullptr;  // the record and its module go
    m_imageSdk = std::move(record);
    // Published only after the record is filled and owned, because other threads load this pointer
    // without the bind lock and use it at once.
    imageSdkFunctions = m_imageSdk.get();
    return m_imageSdk.get();
}
