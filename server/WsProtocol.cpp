#include "server/WsProtocol.h"

#include <thread>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "server/ApiReply.h"
#include "server/RequestDispatcher.h"
#include "server/ServerRegistry.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

static_assert(LWS_PRE == OutgoingQueue::kHeadRoom, "the queue's head room must fit the library's framing");

namespace {
WsProtocol* g_protocol = nullptr;
}

WsProtocol::WsProtocol(cQvPrinterService& service, RequestDispatcher& dispatcher)
    : m_service(service), m_dispatcher(dispatcher), m_queue(service.hMutexSend) {
    g_protocol = this;
    // lws 4.1 takes writeable requests only on its service thread: wake it with lws_cancel_service.
    m_queue.setWaker([this] {
        std::lock_guard<std::mutex> lk(m_contextLock);
        if (m_context) lws_cancel_service(m_context);
    });
}

void WsProtocol::setContext(struct lws_context* context) {
    std::lock_guard<std::mutex> lk(m_contextLock);
    m_context = context;
}

WsProtocol::~WsProtocol() {
    m_queue.setWaker(nullptr);
    g_protocol = nullptr;
}

void WsProtocol::pushOutgoingMessage(void* connection, const char* text, int length) {
    if (g_protocol) g_protocol->m_queue.push(connection, text, length);
}

int WsProtocol::callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
    WsProtocol* self = g_protocol;
    if (self) {
        switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: return self->onEstablished(wsi);
        case LWS_CALLBACK_CLOSED: return self->onClosed(wsi);
        case LWS_CALLBACK_RECEIVE: return self->onReceive(wsi, static_cast<const char*>(in), len);
        case LWS_CALLBACK_SERVER_WRITEABLE: return self->onWriteable(wsi);
        case LWS_CALLBACK_TIMER: return self->onTimer(wsi);
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED: self->onWake(); return 0;
        default: break;
        }
    }
    // HTTP (the file mount) and everything else: the library's own handling.
    return lws_callback_http_dummy(wsi, reason, user, in, len);
}

void WsProtocol::setIdleValue() { ServerRegistry::setValue("Idle", std::to_string(m_clientCount.load())); }

void WsProtocol::armTimer(struct lws* wsi) {
    // Ticks at a fixed pace rather than at every turn of the loop, which would spin the CPU.
    lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(kTickMs) * 1000);
    lws_set_timeout(wsi, PENDING_TIMEOUT_AWAITING_PROXY_RESPONSE, kPendingTimeoutSecs);
}

int WsProtocol::onEstablished(struct lws* wsi) {
    ++m_clientCount;
    setIdleValue();
    platform::Console::line("Client connect!");
    m_currentConnection = wsi;
    m_connections.insert(wsi);
    lwsl_user("LWS_CALLBACK_ESTABLISHED\n");
    armTimer(wsi);
    m_service.resetJob();
    m_service.autoConnectPrinter(&WsProtocol::pushOutgoingMessage, wsi);
    // Texts queued while no client was connected go to this one.
    if (!m_queue.empty()) lws_callback_on_writable(wsi);
    return 0;
}

int WsProtocol::onClosed(struct lws* wsi) {
    --m_clientCount;
    setIdleValue();
    m_service.stopPrintApi();
    if (m_clientCount == 0) m_service.closePrinterApi();
    m_service.resetJob();
    lwsl_user("LWS_CALLBACK_CLOSED\n");
    m_connections.erase(wsi);
    m_currentConnection = nullptr;
    m_service.printerFree = false;
    return 0;
}

int WsProtocol::onReceive(struct lws* wsi, const char* in, size_t len) {
    const bool final = lws_is_final_fragment(wsi);
    std::string message;
    switch (m_assembler.add(in, len, final, message)) {
    case MessageAssembler::Result::Partial:
        break;
    case MessageAssembler::Result::TooLarge:
        QV_LOG_ERROR << "request larger than " << MessageAssembler::kLimit << " bytes refused";
        {
            const std::string reply = ApiReply::makeResult(
                "", -1, "message larger than " + std::to_string(MessageAssembler::kLimit) + " bytes refused!", -1);
            m_queue.push(wsi, reply.data(), static_cast<int>(reply.size()));
        }
        break;
    case MessageAssembler::Result::Complete:
        startRequest(std::move(message));
        platform::Clock::sleepMs(kRequestPauseMs);
        break;
    }
    return 0;
}

void WsProtocol::startRequest(std::string message) {
    ++m_requestsRunning;
    try {
        std::thread([this, message = std::move(message)]() mutable {
            m_dispatcher.callPrintApi(std::move(message));
            --m_requestsRunning;
        }).detach();
    } catch (const std::system_error& e) {
        --m_requestsRunning;
        QV_LOG_ERROR << "request thread not started:" << e.what();
    }
}

bool WsProtocol::waitForRequests(uint32_t timeoutMs) {
    const uint64_t end = platform::Clock::tickMs() + timeoutMs;
    while (m_requestsRunning > 0) {
        if (platform::Clock::tickMs() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int WsProtocol::onWriteable(struct lws* wsi) {
    std::string framed;
    bool more = false;
    // One write per writeable turn; ask again while texts remain.
    if (m_queue.takeFront(framed, more) == OutgoingQueue::Take::Taken) {
        const size_t length = framed.size() - OutgoingQueue::kHeadRoom - 1;
        char* text = framed.data() + OutgoingQueue::kHeadRoom;
        platform::Console::write("write to websocket:" + std::string(text, length));
        const int written = lws_write(wsi, reinterpret_cast<unsigned char*>(text), length, LWS_WRITE_TEXT);
        platform::Console::line("writeSize is: " + std::to_string(written));
    }
    if (more) lws_callback_on_writable(wsi);
    lws_rx_flow_control(wsi, 1);
    return 0;
}

int WsProtocol::onTimer(struct lws* wsi) {
    cQvPrinterService& s = m_service;
    const HeartBeat::Tick tick = s.heartBeatState().onTick(s, &WsProtocol::pushOutgoingMessage, wsi,
                                                           platform::Clock::tickMs());
    if (tick == HeartBeat::Tick::Beat) {
        lwsl_user("LWS_CALLBACK_TIMER\n");
    } else if (tick == HeartBeat::Tick::Busy && !s.printerFree && s.m_printState == 1 && s.firmwareIdle) {
        if (++s.busyTicks >= kBusyTickLimit) s.printerFree = true;
    }
    armTimer(wsi);
    return 0;
}

void WsProtocol::onWake() {
    void* target = m_queue.takeWakeTarget();
    if (!m_currentConnection || m_queue.empty()) return;
    // The connection the sender named may have closed since: then the current one takes the text.
    auto* wsi = static_cast<struct lws*>(target);
    if (!wsi || !m_connections.count(wsi)) wsi = m_currentConnection;
    lws_callback_on_writable(wsi);
}
