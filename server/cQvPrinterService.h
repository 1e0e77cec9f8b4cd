#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "platform/Mutex.h"
#include "server/HeartBeat.h"
#include "server/SdkBinding.h"

// Where replies and notifications go: (connection, text, length). It has the shape of the SDK's
// StartJobCallback so that the SDK can hand texts to it directly.
using ReplySink = void (*)(void* connection, const char* text, int length);

// The one service object of the print server: its flags, its printer selection, its reply path,
// the process-local mutexes, and the binding of the printer library.
class cQvPrinterService {
public:
    static constexpr const char* kLogFolder = "../log/";

    cQvPrinterService() = default;
    cQvPrinterService(const cQvPrinterService&) = delete;
    cQvPrinterService& operator=(const cQvPrinterService&) = delete;

    // Sets up the server's log, then binds the printer library; false when the binding failed.
    bool initService();
    bool unloadPrinterSdk() { return m_sdkBinding.unload(); }
    // The bound library functions. Tests and the fuzz target replace them with stubs.
    SdkApi& sdk() { return m_sdk; }

    // Stores the reply path, refreshes the printer list and selects the first printer.
    bool autoConnectPrinter(ReplySink sink, void* connection);
    void setReplyPath(ReplySink sink, void* connection);
    // Sends text through the reply path (nothing when no client has connected yet).
    void sendReply(const std::string& text);

    // Job reset: releases the process mutexes this thread holds and frees the printer for the
    // next request. The print queue adds its own reset here.
    void resetJob();
    // The "closePrinter" request (PrinterSelectionApi), also run when the last client leaves.
    std::string closePrinterApi();
    // Hook of the transport, filled in by the job-control requests: for now it does nothing.
    std::string stopPrintApi() { return {}; }
    // The transport's timer calls it at most every two seconds while the printer is idle.
    void heartBeat(ReplySink sink, void* connection) { m_heartBeat.beat(*this, sink, connection); }
    HeartBeat& heartBeatState() { return m_heartBeat; }
    // The task of the 500 ms timer: starts the progress poller (none yet).
    void startPollerThread() {}

    // Flags shared by the transport and the dispatcher.
    std::atomic<bool> printerFree{true};     // a gated request or a job start may take the printer
    std::atomic<bool> requestIdle{true};     // no request is being dispatched
    std::atomic<bool> printerSelected{false};
    std::atomic<int> busyTicks{0};
    std::atomic<bool> firmwareIdle{true};
    std::atomic<bool> frontpanelIdle{true};
    std::atomic<bool> workerWaitingForTask{false};
    std::atomic<int> m_printState{0};  // 0 IDLE, 1 PRINTING, 2 PAUSE, 3 STOPPING
    // Drawing-board mode: set by "initSdk", cleared by "initImageProcessing"; while set the
    // client may not change the print density.
    std::atomic<bool> imageSdkMode{false};

    std::string selectedPrinterName;
    int selectedPrinterPort = 0;

    // Lock order: hMutexPause before hMutexCommit.
    platform::Mutex hMutexCommit;
    platform::Mutex hMutexPause;
    platform::Mutex hMutexTask;
    platform::Mutex hMutexSend;  // guards the outgoing queue and every send

private:
    SdkBinding m_sdkBinding;
    SdkApi m_sdk;
    HeartBeat m_heartBeat;
    std::mutex m_replyLock;
    ReplySink m_replySink = nullptr;
    void* m_replyConnection = nullptr;
};
