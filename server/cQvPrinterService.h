#pragma once
#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tagwell/cTagwellBridge.h"
#include "platform/Mutex.h"
#include "server/ClientOrigins.h"
#include "server/cDrawingBoardApi.h"
#include "server/HeartBeat.h"
#include "server/JobOwnership.h"
#include "server/PrintQueue.h"
#include "server/PrintWorker.h"
#include "server/PrinterLine.h"
#include "server/ProgressPoller.h"
#include "server/ReplySink.h"
#include "server/SdkBinding.h"
#include "server/SwitchLock.h"
#include "src/control/ImageSdkFunctions.h"

// The one service object of the print server: its flags, its printer selection, its reply path,
// the process-local mutexes, and the binding of the printer library.
class cQvPrinterService {
public:
    static constexpr const char* kLogFolder = "../log/";

    // Starts the print worker, which waits for the first page.
    cQvPrinterService() {
        generateLabelJson = [this] { return drawingBoardApi.GenerateLableJsonApi(); };
        printWorker.start();
    }
    cQvPrinterService(const cQvPrinterService&) = delete;
    cQvPrinterService& operator=(const cQvPrinterService&) = delete;

    // Sets up the server's log, then binds the printer library; false when the binding failed.
    bool initService();
    bool unloadPrinterSdk() { return m_sdkBinding.unloadPrinterSdk(); }
    // The bound library functions. Tests and the fuzz target replace them with stubs.
    SdkApi& sdk() { return m_sdk; }

    // Refreshes the printer list and selects the first printer. Talks to the printers: never on
    // the transport's service thread, never on a request thread (it takes selectionLock alone).
    // The list is refreshed without the lock; stillWanted (when given) is asked once the lock
    // is held, and false leaves the selection as it is.
    bool autoConnectPrinter(const std::function<bool()>& stillWanted = nullptr);
    // Request handlers hold it shared while they run (the dispatcher). The heartbeat and a new
    // client's connection hold it alone only to switch or close the selected printer (and reset
    // the job), never while they probe ports, so no request has its printer closed under it or
    // waits for the probing; a waiting switch goes before handlers that come after it. The
    // heartbeat also holds it alone over its status read, when it is free, so that no switch
    // closes the port under the read.
    SwitchLock selectionLock;

    // Where texts go. The sink is the transport's (or a test's); connections are its tokens
    // (ReplySink.h). Request replies go to the connection that sent the request; the job's texts
    // (its start, the worker's replies, page notices) to the connection that started the job
    // (jobs); update progress to the connection that started the update. Any thread.
    void setReplySink(ReplySink sink);
    // The sink and the job's connection at once (a single client).
    void setReplyPath(ReplySink sink, void* jobConnection);
    void setUpdateConnection(void* connection);
    // (sink, job's connection) and (sink, update's connection).
    std::pair<ReplySink, void*> replyPath();
    std::pair<ReplySink, void*> updatePath();
    // Whose the job is, and the requests of other connections on it.
    JobOwnership jobs{*this};
    // Sends text to the job's connection (nothing while there is none).
    void sendReply(const std::string& text);
    // Sends text to one connection (or to everyConnection()) under the send mutex.
    void sendTo(void* connection, const std::string& text);

    // Job reset: empties the print ring, zeroes the job's counts, sets the state IDLE (waking a
    // worker held by a pause), frees the printer for the next request (unless a gated request or
    // an update holds it) and releases the process mutexes this thread holds. Returns the new
    // job's identity (jobId).
    uint32_t resetJob();
    // resetJob, then the library frees the printer object's job locks.
    void changeStateToIdle();
    // The job's identity: renewed by every reset. Whoever decides something for a job (a request
    // as it is judged, the worker as it takes a page) keeps it and acts only while it still holds.
    uint32_t jobId() const { return printQueue.epoch(); }
    // Runs act under the job's lock while the job is still `job` (false: it has been reset
    // since, and act did not run). act only reads and writes the job's state: it must not wait.
    bool actOnJob(uint32_t job, const std::function<void()>& act);
    // resetJob and changeStateToIdle of `job` only: nothing when it has been reset since (false),
    // and then no mutex is released either.
    bool resetJobOf(uint32_t job);
    bool changeStateToIdleOf(uint32_t job);
    // Talk to the printer about a job: the print worker's after its page (the end of a failed
    // page, its count), begun only while that job is still the job (false: it has ended, nothing
    // is begun); a control's command (stop, pause, end, restart), always begun; a job's start on
    // the printer (AfterOthers), begun once every other talk has ended, so that no end of an
    // earlier job reaches the printer after a new one started there, however long the printer
    // takes to answer it, and never once the server shuts down (nothing begins then). An update
    // is not let in meanwhile (pagesOnTheLine). Any thread; never blocks but AfterOthers, whose
    // wait is bounded by the other talks' exchanges and ends at the shut-down.
    class JobTalk {
    public:
        struct AfterOthers {};
        explicit JobTalk(cQvPrinterService& s);
        JobTalk(cQvPrinterService& s, uint32_t job);
        JobTalk(cQvPrinterService& s, AfterOthers);
        ~JobTalk() { end(); }
        JobTalk(const JobTalk&) = delete;
        JobTalk& operator=(const JobTalk&) = delete;
        bool begun() const { return m_begun; }
        void end();

    private:
        cQvPrinterService& m_service;
        bool m_begun = false;
    };
    // Cancels the running job (also when the client goes away).
    std::string stopPrintApi();
    // The "closePrinter" request (PrinterSelectionApi), also run when the last client leaves.
    std::string closePrinterApi();
    // The transport's timer calls it at most every two seconds while the printer is idle.
    void heartBeat(ReplySink sink, void* connection) { m_heartBeat.beat(*this, sink, connection); }
    HeartBeat& heartBeatState() { return m_heartBeat; }
    // The task of the 500 ms timer: starts a progress poller thread.
    void startPollerThread() { poller.startPollerThread(); }

    // Flags shared by the transport and the dispatcher.
    std::atomic<bool> printerFree{true};     // a gated request or a job start may take the printer
    // A job start's claim, in one step: takes printerFree for the connection (Claimed); or,
    // when another connection's start, gated request or update has it, or has it promised,
    // promises it to this start after those (Promised: see claimPromised); or, when it is the
    // connection's own or cleared otherwise (a resume), nothing (Overlap). Waits for a heartbeat
    // status read in progress (one status export). Any thread.
    enum class StartClaim { Claimed, Promised, Overlap };
    StartClaim claimForStart(void* connection);
    // Takes printerFree for a gated request or an update of the connection, unless it is taken
    // or promised to a start waiting in the line, and keeps it taken until releasePrinter, whatever job resets come meanwhile (a switch of
    // the printer ends with one): no other gated request runs beside the one that holds it. Any
    // thread.
    bool holdPrinter(void* connection = nullptr);
    void releasePrinter();
    // An update and the job's pages take turns on the printer's line. holdPrinterForUpdate is
    // holdPrinter for an update (Held), taken only while no page of the printing job needs the
    // printer (PagesOnTheLine otherwise; nothing taken); from then until releasePrinter no page is
    // stored (updateHoldsPrinter). Decided under the page gate, which a page holds while it looks
    // at updateHoldsPrinter and takes its place in the queue. Any thread.
    enum class UpdateHold { Held, PrinterTaken, PagesOnTheLine };
    UpdateHold holdPrinterForUpdate(void* connection);
    bool updateHoldsPrinter() const { return m_heldForUpdate; }
    // A page of the printing job needs the printer: one at work there or waiting for it, but for
    // the page in hand once all its copies have come out; or the printer is still talking about a
    // job: a page being cut short by a pause, stop or end (the worker or the page's stopper holds
    // it), a stop under way, or a JobTalk (the worker's end of a failed page, a control's command).
    // Any thread.
    bool pagesOnTheLine();
    [[nodiscard]] std::unique_lock<std::mutex> pageGate() { return std::unique_lock<std::mutex>(m_pageGateLock); }
    // A start that found the printer another connection's waits in the line with the printer
    // promised to it: requests arriving after it find it taken, as they would had it claimed
    // it. claimPromised, at its turn, claims it, once a resume's restart of the printer under
    // way has ended (false: taken otherwise meanwhile); dropPromise when it ends before. Any
    // thread.
    bool claimPromised(void* connection);
    void dropPromise(void* connection);
    // A resume's restart of the printer, which clears printerFree for its exchange, for its
    // scope: at its end the printer is set free again as the timer's ticks would (the job
    // prints, no update runs), and a promised start waiting for it claims it. Any thread.
    struct Restart {
        explicit Restart(cQvPrinterService& s);
        ~Restart();
        Restart(const Restart&) = delete;
        Restart& operator=(const Restart&) = delete;
        cQvPrinterService& service;
    };
    // Frees the printer for the next gated request or job start, unless a gated request or an
    // update holds it: that one's releasePrinter frees it. Every place that gives the printer
    // back but the holder itself (a job's end or reset, a failed start, busy ticks, a pause).
    // Any thread.
    void freePrinter();
    // The printer's work in one ordered line (PrinterLine): requests on the printer or the job,
    // and clean-ups after departed owners.
    PrinterLine line;
    // Held by the heartbeat over its status read, which it begins only while the printer is
    // free: a claim made meanwhile waits for the read's end, so the printer gets no status
    // question in the middle of a gated request's exchanges (an update's above all).
    std::unique_lock<std::mutex> holdClaims() { return std::unique_lock<std::mutex>(m_claimLock); }
    // Request handlers at work: counted, since several run at once and end in any order.
    std::atomic<int> requestsRunning{0};
    bool requestIdle() const { return requestsRunning == 0; }
    // Counts one handler at work for its scope.
    struct RunningRequest {
        explicit RunningRequest(cQvPrinterService& s) : service(s) { ++service.requestsRunning; }
        ~RunningRequest() { --service.requestsRunning; }
        RunningRequest(const RunningRequest&) = delete;
        RunningRequest& operator=(const RunningRequest&) = delete;
        cQvPrinterService& service;
    };
    std::atomic<bool> printerSelected{false};
    std::atomic<int> busyTicks{0};
    std::atomic<bool> firmwareIdle{true};
    std::atomic<bool> frontpanelIdle{true};
    std::atomic<bool> updateCancelled{false};  // a cancel stopped the running update
    // The server is shutting down (ServerShutdown): settle waits end at once.
    std::atomic<bool> stopping{false};
    void beginStopping();
    // The dispatcher's settle time after a request: scaled(ms), or until the server stops or,
    // for an update's, until its work is cut (cutWork).
    void settle(uint32_t ms, bool endsWithWork = false);
    // The last client has gone: a running update is cancelled and its settle time cut, since
    // nobody is left to hear of it and a newcomer finds the printer free. Any thread.
    void cutWork();
    static constexpr uint32_t kCutLookMs = 100;  // between a cut's cancels (through the time scale)
    void beginWork();  // an update's turn begins: no cut is pending
    bool workCut();    // cut since: an update not begun yet is not begun at all
    std::atomic<bool> workerWaitingForTask{false};
    // What m_printState holds.
    enum PrintState : int { kIdle = 0, kPrinting = 1, kPause = 2, kStopping = 3 };
    std::atomic<int> m_printState{kIdle};
    // Pages are taken while a job runs, printing or paused.
    bool jobTakesPages() const {
        const int state = m_printState;
        return state == kPrinting || state == kPause;
    }
    // A page prints: the job prints and has pages pending, or the worker is at one.
    bool pagePrinting() const {
        return m_printState == kPrinting && (printQueue.reservedPending() > 0 || !workerWaitingForTask);
    }
    // Drawing-board mode: set by "initSdk", cleared by "initImageProcessing"; while set, pages
    // come from the image library's label board and the client may not change the print density.
    std::atomic<bool> imageSdkMode{false};

    // The running job: values of the last "startJob" that carried them, and copies printed.
    std::atomic<int> m_printLabelType{0};
    std::atomic<int> m_printDensity{0};
    std::atomic<int> m_printMode{0};
    std::atomic<int> m_totalPrintCount{0};
    std::atomic<int> m_printedCount{0};
    // The label board's text (empty: nothing drawn); the drawing-board requests' by default.
    std::function<std::string()> generateLabelJson;
    // The board's job parameters, written by "InitDrawingBoard" and "picturePrint", read by
    // "commitJob" on other request threads: every read and write is whole, under one lock.
    Json::Value drawingBoardInfo() const;
    void setDrawingBoardInfo(Json::Value info);
    // The font folder of the last "initSdk", as the client sent it.
    std::string fontPath() const;
    void setFontPath(const std::string& path);

    // The image library (drawing-board requests, previews, picture print): null until the first
    // "initSdk" that binds it; then the same record for the life of the service. Concurrent
    // callers bind it once: the second waits and reuses the first's record. A failed binding
    // leaves it null, so a later "initSdk" tries again.
    std::atomic<ImageSdkFunctions*> imageSdkFunctions{nullptr};
    ImageSdkFunctions* bindImageSdkOnce();
    // The library's Windows name; tests point it at a file before the first "initSdk".
    std::string imageSdkLibraryName = kImageSdkLibraryName;
    // Dots per millimetre of the selected printer as the last "initSdk" read it.
    std::atomic<float> printerDpi{8.0f};
    cDrawingBoardApi drawingBoardApi{*this};

    // The printer the last selection asked for ("selectPrinter" or the automatic connection):
    // written by request threads and the chores thread, read by the pollers and the heartbeat,
    // so each read and write is whole, under its lock.
    std::string selectedPrinterName() const;
    int selectedPrinterPort() const;
    void setSelectedPrinter(const std::string& name, int port);

    // Lock order: hMutexPause before hMutexCommit, hMutexCommit before hMutexTask.
    platform::Mutex hMutexCommit;
    platform::Mutex hMutexPause;
    platform::Mutex hMutexTask;
    platform::Mutex hMutexSend;  // guards the outgoing queue and every send

    PrintQueue printQueue;
    ProgressPoller poller{*this};
    // The RFID box: its library is loaded here, while the service object is constructed.
    cTagwellBridge tagwellBridge;
    // The clients' origins, and whether each may make the trusted-only requests.
    ClientOrigins clientOrigins;

private:
    // Renews the job (ring, counts, state) under the job's lock when it is still `job` (any job
    // when none is given) and returns the new job; the rest of a reset follows when it did.
    std::optional<uint32_t> resetJobLocked(std::optional<uint32_t> job);
    // changeStateToIdle of `job` (any job when none is given): false when it was reset since.
    bool changeStateToIdleLocked(std::optional<uint32_t> job);
    // The job's lock: a reset's renewal of the job and every act on a job the actor decided for
    // (actOnJob) are one step each, so an act never lands on a job started after its decision
    // and never undoes an end.
    std::mutex m_jobLock;
    int m_jobTalks = 0;  // JobTalks under way (m_jobLock)
    bool m_talksClosed = false;  // the server shuts down: no start's talk begins (m_jobLock)
    std::condition_variable m_jobTalked;
    std::mutex m_claimLock;  // see holdClaims
    std::mutex m_holdLock;   // m_printerHeld and m_claimer, and printerFree wherever it is set free
    bool m_printerHeld = false;
    std::mutex m_pageGateLock;                // see pageGate; taken before m_claimLock
    std::atomic<bool> m_heldForUpdate{false};  // set under m_pageGateLock
    void* m_claimer = nullptr;
    std::vector<void*> m_promised;  // starts waiting in the line for the printer, in order
    int m_restarting = 0;           // resumes restarting the printer
    std::condition_variable m_restarted;
    // Takes printerFree for the connection when it is set; under m_holdLock.
    bool takeFreeLocked(void* connection);
    bool m_workCut = false;  // under m_stopLock
    mutable std::mutex m_selectionLock;
    std::string m_selectedPrinterName;
    int m_selectedPrinterPort = 0;
    mutable std::mutex m_drawingBoardLock;
    Json::Value m_drawingBoardInfo;
    std::string m_fontPath;
    std::mutex m_imageSdkBindLock;
    std::unique_ptr<ImageSdkFunctions> m_imageSdk;
    SdkBinding m_sdkBinding;
    SdkApi m_sdk;
    HeartBeat m_heartBeat;
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    std::mutex m_replyLock;
    ReplySink replySink = nullptr;
    void* m_updateConnection = nullptr;

public:
    // Last: the worker stops before the rest goes.
    PrintWorker printWorker{*this};
};
