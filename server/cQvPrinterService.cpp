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
    if (!m_promised.empty() || !takeFreeLocked(connection)) return false;
    m_printerHeld = true;
    return true;
}

bool cQvPrinterService::takeFreeLocked(void* connection) {
    bool expected = true;
    if (!printerFree.compare_exchange_strong(expected, false)) return false;
    m_claimer = connection;
    return true;
}

void cQvPrinterService::releasePrinter() {
    std::lock_guard<std::mutex> lk(m_holdLock);
    m_printerHeld = false;
    m_claimer = nullptr;
    printerFree = true;
}

bool cQvPrinterService::claimPromised(void* connection) {
    const auto claims = holdClaims();
    std::unique_lock<std::mutex> lk(m_holdLock);
    // A resume of the paused job may have cleared the printer beside the line: the start came
    // first, so it claims the printer once that restart has ended rather than losing it.
    m_restarted.wait(lk, [this] { return m_restarting == 0; });
    const auto it = std::find(m_promised.begin(), m_promised.end(), connection);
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
        stopping = true;
    }
    m_stopped.notify_all();
}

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

void cQvPrinterService::resetJob() {
    QV_LOG_INFO << "resetJob begin";
    printQueue.reset();
    m_printedCount = 0;
    m_totalPrintCount = 0;
    freePrinter();
    m_printState = 0;
    printWorker.wakePaused();
    // Frees only the mutexes the calling thread holds.
    hMutexCommit.release();
    hMutexPause.release();
    hMutexTask.release();
    hMutexSend.release();
    QV_LOG_INFO << "resetJob end";
}

void cQvPrinterService::changeStateToIdle() {
    QV_LOG_INFO << "changeStateToIdle";
    resetJob();
    if (m_sdk.resetPrinterStuts) m_sdk.resetPrinterStuts();
    QV_LOG_INFO << "print state change to IDLE";
}

std::string cQvPrinterService::stopPrintApi() { return JobControlApi::stopPrintApi(*this); }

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
    imageSdkFunctions = m_imageSdk.get();
    return m_imageSdk.get();
}
