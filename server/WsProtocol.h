#pragma once
#include <libwebsockets.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "server/MessageAssembler.h"
#include "server/OutgoingQueue.h"

class cQvPrinterService;
class RequestDispatcher;

// The "ws" protocol of the print server: connection bookkeeping, request assembly and hand-over
// to request threads, the timer ticks that drive the heartbeat, and the writes of the outgoing
// queue. Every callback runs on the service thread. One instance per process.
class WsProtocol {
public:
    static constexpr uint32_t kTickMs = 50;          // timer tick of each connection
    static constexpr int kBusyTickLimit = 5;
    static constexpr int kPendingTimeoutSecs = 60;
    static constexpr uint32_t kRequestPauseMs = 100;  // pacing after each request handed over

    WsProtocol(cQvPrinterService& service, RequestDispatcher& dispatcher);
    ~WsProtocol();

    static int callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len);
    // The send sink of the server, shaped like the SDK's StartJobCallback; any thread.
    static void pushOutgoingMessage(void* connection, const char* text, int length);

    OutgoingQueue& queue() { return m_queue; }
    void setContext(struct lws_context* context);
    // Waits up to timeoutMs for the request threads still running.
    bool waitForRequests(uint32_t timeoutMs);

private:
    int onEstablished(struct lws* wsi);
    int onClosed(struct lws* wsi);
    int onReceive(struct lws* wsi, const char* in, size_t len);
    int onWriteable(struct lws* wsi);
    int onTimer(struct lws* wsi);
    void onWake();
    void armTimer(struct lws* wsi);
    void startRequest(std::string message);
    void setIdleValue();

    cQvPrinterService& m_service;
    RequestDispatcher& m_dispatcher;
    OutgoingQueue m_queue;
    std::mutex m_contextLock;  // the waker runs on sending threads while the context may go away
    struct lws_context* m_context = nullptr;
    // Service-thread state.
    std::atomic<int> m_clientCount{0};
    struct lws* m_currentConnection = nullptr;
    std::set<struct lws*> m_connections;
    MessageAssembler m_assembler;
    std::atomic<int> m_requestsRunning{0};
};
