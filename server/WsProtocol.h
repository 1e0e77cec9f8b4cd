#pragma once
#include <libwebsockets.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/MessageAssembler.h"
#include "server/OutgoingQueue.h"
#include "server/QueuedBytes.h"
#include "server/RequestPacer.h"
#include "server/ServiceChores.h"
#include "server/TaskThreads.h"

class cQvPrinterService;
class RequestDispatcher;

// The "ws" protocol of the print server: connection bookkeeping, request assembly and hand-over
// to request threads, the timer ticks that drive the heartbeat, and the writes of each
// connection's outgoing queue. Every callback runs on the service thread and returns at once:
// printer work (a new client's printer connection, the heartbeat, the clean-up after a client)
// goes to the service chores, requests to the pacer. One instance per process.
//
// Each connection is named by a token (ReplySink.h) that is never reused, so a text meant for a
// connection that has closed cannot reach one that opened later.
//
// What the server holds for its clients, in and out, is counted over all of them (QueuedBytes);
// past its bound the connection holding the most loses what it holds at once and is closed.
class WsProtocol {
public:
    static constexpr uint32_t kTickMs = 50;  // timer tick of each connection
    // A page arrives as one large message: read it in large pieces, not 4 KB ones.
    static constexpr size_t kRxChunk = 64 * 1024;
    static constexpr int kBusyTickLimit = 5;
    static constexpr int kPendingTimeoutSecs = 60;
    static constexpr size_t kReleaseBytes = size_t(1) << 20;
    // A connection the server closes ends this long after, close frame sent or not (a client that
    // reads nothing never lets it out).
    static constexpr int kCloseSecs = 3;
    static constexpr int kClosedForPolicy = 1008;  // the close frame's status: held too much
    static constexpr int kClosedGoingAway = 1001;  // the server is shutting down

    // The library's per-connection record of "ws".
    struct Session {
        uint64_t token;
    };

    WsProtocol(cQvPrinterService& service, RequestDispatcher& dispatcher);
    ~WsProtocol();

    static int serverProtocolCallback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len);
    // The send sink of the server, shaped like the SDK's StartJobCallback; any thread.
    static void pushOutgoingMessage(void* connection, const char* text, int length);

    OutgoingQueue& queue() { return m_queue; }
    void setContext(struct lws_context* context);
    // The server's shut-down, while the service loop still runs: starts no more requests,
    // connections or beats (those running go on). Any thread.
    void stopTaking();
    // Waits until no request, connection chore or beat runs, at most until deadlineMs
    // (Clock::tickMs); true when none does.
    bool waitQuiet(uint64_t deadlineMs);
    // Waits until the texts queued for the clients have been handed to the library, at most until
    // deadlineMs.
    void waitWritten(uint64_t deadlineMs);
    // The server's shut-down, once its last texts are written: every connection is closed with a
    // close frame saying so (status 1001) and a log line; waits until none is left, at most until
    // deadlineMs. Any thread but the service loop's, which does the closing.
    void closeAll(uint64_t deadlineMs);
    // After the service loop, once waitQuiet has seen everything end: ends the protocol's threads.
    void shutdown();

private:
    // Service-thread state of one open connection.
    struct Connection {
        struct lws* wsi = nullptr;
        MessageAssembler assembler;
        bool readPaused = false;  // its backlog of requests is full
        bool closing = false;     // being closed by the server, for closeReason
        const char* closeReason = nullptr;
        int closeStatus = 0;  // the close frame's status code
        bool peerClosed = false;  // the client sent a close frame
    };

    int onEstablished(struct lws* wsi, Session* session);
    int onClosed(Session* session);
    int onReceive(struct lws* wsi, Session* session, const char* in, size_t len);
    int onWriteable(struct lws* wsi, Session* session);
    int onTimer(struct lws* wsi, Session* session);
    void onWake();
    void armTimer(struct lws* wsi);
    Connection* find(void* token);
    // Drops everything held for the connection and has the library close it.
    void closeHolding(void* token, Connection& c);
    // Closes the connection for the reason: a log line, then a close frame that says it (once the
    // connection can be written to), and the connection ends within kCloseSecs whatever the
    // client does.
    void closeFor(void* token, Connection& c, const char* reason, int status = kClosedForPolicy);
    void startRequest(void* connection, std::string message, PrinterLine::Turn place);
    void connectPrinterFor(void* connection, bool onlyClient);
    void setIdleValue();
    void wake();

    cQvPrinterService& m_service;
    RequestDispatcher& m_dispatcher;
    QueuedBytes m_queued{QueuedBytes::boundFromEnvironment()};
    OutgoingQueue m_queue;
    std::mutex m_contextLock;  // the waker runs on sending threads while the context may go away
    struct lws_context* m_context = nullptr;
    // Service-thread state.
    std::atomic<int> clientCount{0};
    std::atomic<bool> m_closeAll{false};  // closeAll asked: the service loop closes every connection
    uint64_t m_nextToken = 1;
    std::unordered_map<void*, Connection> m_connections;
    uint64_t m_lastBusyTick = 0;
    std::atomic<bool> m_beatPending{false};
    std::atomic<bool> m_stopping{false};  // shutting down: no new printer connections or beats
    std::atomic<int> m_requestsRunning{0};
    // A fresh thread per request: the printer library keeps its last-error record per thread,
    // and a request must never start with what an earlier request left there.
    TaskThreads m_requestThreads{0};
    // Last: their threads end before the rest goes. Clients' connections and clean-ups, in order;
    // beats apart, so that a new client never waits behind a beat probing silent ports.
    ServiceChores m_chores;
    ServiceChores m_departures;  // departed job owners' clean-ups, in their turn in the line
    ServiceChores m_beats;
    RequestPacer m_pacer;
};
