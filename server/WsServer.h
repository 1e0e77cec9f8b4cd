#pragma once
#include <libwebsockets.h>

#include <atomic>
#include <mutex>
#include <string>

class WsProtocol;

// The WebSocket and HTTP server: one listening socket on each loopback address (127.0.0.1 and
// ::1) of the port, the "ws" and "lws-minimal" protocols, the "./mount-origin" file mount.
class WsServer {
public:
    static constexpr int kDefaultPort = 37989;

    explicit WsServer(WsProtocol& protocol) : m_protocol(protocol) {}
    ~WsServer();

    // The port from QV_PORT when set to a valid number, else the default.
    static int portFromEnvironment();
    // False when the context or a listening socket could not be made.
    bool create(int port);
    // Runs the service loop until stop() or a failing service call.
    void run();
    // Any thread, also a signal-waiting thread: ends the loop at its next turn.
    void stop();
    void destroy();

private:
    WsProtocol& m_protocol;
    std::mutex m_lock;  // stop() may run on another thread while the context is destroyed
    struct lws_context* m_context = nullptr;
    std::atomic<bool> interrupted{false};
};
