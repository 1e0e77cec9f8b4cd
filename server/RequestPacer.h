#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/PrinterLine.h"
#include "server/TransportLimits.h"

// Hands the complete messages of each connection, in the order they came, to request threads:
// one every kPauseMs (through the clock's time scale) per connection, and only once the
// connection is ready (its printer connection has been looked after). A connection's next
// request also waits until its previous ones have finished, or at most kOverlapMs, so that a
// client's answers come in the order of its requests while a long request (an update) still
// lets the next one (its cancel) run beside it. Connections do not wait for each other, and the
// service thread never waits for the pause.
//
// Each message takes its place in the printer's line (when a line is given) as it comes, once its
// connection is ready, whatever the pause or the overlap still hold it back: the printer's work is
// ordered by when the requests arrived, not by when their connection let them go.
//
// Each connection's waiting messages are bounded: add() reports when the bound is reached, so
// that the caller stops reading from that client; takeResumable() names the connections that
// have worked their backlog down to half since. One thread of its own; every method may be
// called from any thread.
class RequestPacer {
public:
    static constexpr uint32_t kPauseMs = 100;
    static constexpr uint32_t kOverlapMs = 1000;  // real time: a loaded machine is not faster
    static constexpr size_t kMaxWaiting = 256;
    static constexpr size_t kMaxWaitingBytes = size_t(64) << 20;
    static_assert(kMaxWaitingBytes >= TransportLimits::kMaxMessageBytes, "a whole message fits a backlog");

    // start runs on the pacer's thread and must not block (it starts a request thread); place is
    // the message's place in the line (none without a line).
    using Start = std::function<void(void* connection, std::string message, PrinterLine::Turn place)>;

    explicit RequestPacer(Start start, PrinterLine* line = nullptr);
    ~RequestPacer();  // stop()
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    // Called when a connection that was told to stop reading can read again.
    void setWaker(std::function<void()> waker);
    void open(void* connection, bool ready);
    void setReady(void* connection);
    // Drops the messages still waiting (nobody is left to answer) and returns their bytes. Its
    // requests already started run on, and gone() names it while they do.
    size_t close(void* connection);
    // Whether the connection has been closed: asked by its own requests still running (after
    // they have ended the connection is forgotten). Takes a lock of its own that calls nothing, so
    // callers may ask while they hold theirs: the pacer holds its main lock while it takes places
    // in the printer's line.
    bool gone(void* connection);
    // Queues a message; true when the connection's backlog has reached its bound.
    bool add(void* connection, std::string message);
    // A request that start() was given has ended (its thread calls this).
    void finished(void* connection);
    std::vector<void*> takeResumable();
    // Starts nothing more; waiting messages are dropped. Returns after the thread has ended.
    void stop();

private:
    struct Waiting {
        std::string message;
        PrinterLine::Turn place;  // none until the connection is ready
    };
    struct Connection {
        std::deque<Waiting> waiting;
        size_t bytes = 0;
        bool ready = false;
        bool full = false;
        uint64_t nextStart = 0;
        int running = 0;
        uint64_t overlapFrom = 0;  // when the next one may start beside those still running
        bool closed = false;       // kept only while requests it sent still run
    };
    // The connection's waiting messages take their places in the line, in order, once it is
    // ready.
    void reserve(void* connection, Connection& c);
    void run();
    bool isFull(const Connection& c) const;

    Start m_start;
    PrinterLine* m_line;
    std::function<void()> m_waker;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::unordered_map<void*, Connection> m_connections;
    // The connections closed with requests still running (those whose closed is set), for gone():
    // written under m_lock, then m_goneLock.
    std::mutex m_goneLock;
    std::unordered_set<void*> m_gone;
    std::vector<void*> m_resumable;
    bool m_stop = false;
    std::thread m_thread;
};
