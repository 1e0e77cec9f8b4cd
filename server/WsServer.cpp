#include "server/WsServer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "server/MinimalBroadcast.h"
#include "server/WsProtocol.h"

namespace {

// Order matters: the library binds a client that asks for no protocol to the first. Closed by
// an empty entry.
const struct lws_protocols kProtocols[] = {
    {.name = "ws",
     .callback = WsProtocol::serverProtocolCallback,
     .per_session_data_size = sizeof(WsProtocol::Session),
     .rx_buffer_size = 0,
     .id = 0,
     .user = nullptr,
     .tx_packet_size = 0},
    {.name = "lws-minimal",
     .callback = MinimalBroadcast::minimalProtocolCallback,
     .per_session_data_size = sizeof(MinimalBroadcast::Session),
     .rx_buffer_size = MinimalBroadcast::kRxBufferSize,
     .id = 0,
     .user = nullptr,
     .tx_packet_size = 0},
    {},
};

struct lws_http_mount makeMount() {
    struct lws_http_mount mount;
    std::memset(&mount, 0, sizeof(mount));
    mount.mountpoint = "/";
    mount.mountpoint_len = 1;
    mount.origin = "./mount-origin";
    mount.def = "index.html";
    mount.origin_protocol = LWSMPRO_FILE;
    return mount;
}
const struct lws_http_mount kMount = makeMount();

// lws 4.1 has no ping interval setting: its idle policy pings after 10 s without traffic.
const lws_retry_bo_t kIdlePolicy = {.retry_ms_table = nullptr,
                                    .retry_ms_table_count = 0,
                                    .conceal_count = 0,
                                    .secs_since_valid_ping = 10,
                                    .secs_since_valid_hangup = 20,
                                    .jitter_percent = 0};

// Clients are on this computer: listen on the loopback addresses only.
const char* const kInterfaces[] = {"127.0.0.1", "::1"};

}  // namespace

WsServer::~WsServer() { destroy(); }

int WsServer::portFromEnvironment() {
    if (const char* text = std::getenv("QV_PORT"); text && *text) {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        if (*end == '\0' && port > 0 && port < 65536) return static_cast<int>(port);
    }
    return kDefaultPort;
}

bool WsServer::create(int port) {
    struct lws_context_creation_info info;
    std::memset(&info, 0, sizeof(info));
    info.options = LWS_SERVER_OPTION_HTTP_HEADERS_SECURITY_BEST_PRACTICES_ENFORCE | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
    info.count_threads = 1;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_context = lws_create_context(&info);
        if (!m_context) return false;
        m_protocol.setContext(m_context);
    }

    for (const char* iface : kInterfaces) {
        struct lws_context_creation_info vhost;
        std::memset(&vhost, 0, sizeof(vhost));
        vhost.port = port;
        vhost.iface = iface;
        vhost.protocols = kProtocols;
        vhost.mounts = &kMount;
        vhost.vhost_name = "localhost";
        vhost.options = LWS_SERVER_OPTION_HTTP_HEADERS_SECURITY_BEST_PRACTICES_ENFORCE;
        if (std::strchr(iface, ':') == nullptr) vhost.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
        vhost.retry_and_idle_policy = &kIdlePolicy;
        if (!lws_create_vhost(m_context, &vhost)) {
            destroy();
            return false;
        }
    }
    return true;
}

void WsServer::run() {
    // lws waits for its next timer in whole milliseconds, rounded down: woken just short of a
    // tick it polls again and again without waiting until the tick is due. A millisecond of
    // slack lets it wake past the tick instead; the ticks are 50 ms apart.
    platform::Clock::allowLateWakeups(1);
    while (!interrupted) {
        if (lws_service(m_context, 0) < 0) break;
    }
}

void WsServer::stop() {
    interrupted = true;
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_context) lws_cancel_service(m_context);
}

void WsServer::destroy() {
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_context) return;
    m_protocol.setContext(nullptr);
    lws_context_destroy(m_context);
    m_context = nullptr;
}
