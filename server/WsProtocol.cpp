#include "server/WsProtocol.h"

#include <cstring>
#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Memory.h"
#include "server/ApiReply.h"
#include "server/Handshake.h"
#include "server/RequestDispatcher.h"
#include "server/ServerRegistry.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

static_assert(LWS_PRE == OutgoingQueue::kHeadRoom, "the queue's head room must fit the library's framing");

namespace {
WsProtocol* g_protocol = nullptr;

void* tokenOf(const WsProtocol::Session* session) {
    return session ? reinterpret_cast<void*>(static_cast<uintptr_t>(session->token)) : nullptr;
}
}  // namespace

WsProtocol::WsProtocol(cQvPrinterService& service, RequestDispatcher& dispatcher)
    : m_service(service),
      m_dispatcher(dispatcher),
      m_queue(service.hMutexSend, OutgoingQueue::kMaxBytes, OutgoingQueue::kMaxTexts, &m_queued),
      m_pacer([this](void* connection, std::string message,
                     PrinterLine::Turn place) { startRequest(connection, std::move(message), std::move(place)); },
              &service.line) {
    g_protocol = this;
    m_service.setReplySink(&WsProtocol::pushOutgoingMessage);
    // A request left behind by a client that has gone acts on no job.
    m_service.jobs.setGoneCheck([this](void* connection) { return m_pacer.gone(connection); });
    // lws 4.1 takes writeable requests only on its service thread: wake it with lws_cancel_service.
    m_queue.setWaker([this] { wake(); });
    m_pacer.setWaker([this] { wake(); });
    m_queued.setWaker([this] { wake(); });
}

void WsProtocol::setContext(struct lws_context* context) {
    std::lock_guard<std::mutex> lk(m_contextLock);
    m_context = context;
}

WsProtocol::~WsProtocol() {
    m_service.jobs.setGoneCheck(nullptr);
    m_pacer.stop();
    m_chores.stop();
    m_departures.stop();
    m_beats.stop();
    m_queue.setWaker(nullptr);
    m_queued.setWaker(nullptr);
    m_service.setReplySink(nullptr);
    g_protocol = nullptr;
}

void WsProtocol::wake() {
    std::lock_guard<std::mutex> lk(m_contextLock);
    if (m_context) lws_cancel_service(m_context);
}

void WsProtocol::pushOutgoingMessage(void* connection, const char* text, int length) {
    if (g_protocol) g_protocol->m_queue.push(connection, text, length);
}

int WsProtocol::serverProtocolCallback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
    WsProtocol* self = g_protocol;
    auto* session = static_cast<Session*>(user);
    if (self) {
        switch (reason) {
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return Handshake::refuseForeignHost(wsi);
        case LWS_CALLBACK_ESTABLISHED: return self->onEstablished(wsi, session);
        case LWS_CALLBACK_CLOSED: return self->onClosed(session);
        case LWS_CALLBACK_RECEIVE: return self->onReceive(wsi, session, static_cast<const char*>(in), len);
        case LWS_CALLBACK_SERVER_WRITEABLE: return self->onWriteable(wsi, session);
        case LWS_CALLBACK_TIMER: return self->onTimer(wsi, session);
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (Connection* c = self->find(tokenOf(session))) c->peerClosed = true;
            return 0;
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED: self->onWake(); return 0;
        default: break;
        }
    }
    // HTTP (the file mount) and everything else: the library's own handling.
    return lws_callback_http_dummy(wsi, reason, user, in, len);
}

void WsProtocol::setIdleValue() { ServerRegistry::setRegistryValue("Idle", std::to_string(clientCount.load())); }

void WsProtocol::armTimer(struct lws* wsi) {
    // Ticks at a fixed pace rather than at every turn of the loop, which would spin the CPU.
    lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(kTickMs) * 1000);
    lws_set_timeout(wsi, PENDING_TIMEOUT_AWAITING_PROXY_RESPONSE, kPendingTimeoutSecs);
}

WsProtocol::Connection* WsProtocol::find(void* token) {
    auto it = m_connections.find(token);
    return it == m_connections.end() ? nullptr : &it->second;
}

int WsProtocol::onEstablished(struct lws* wsi, Session* session) {
    if (!session) return -1;
    session->token = m_nextToken++;
    void* token = tokenOf(session);
    m_connections[token].wsi = wsi;
    m_service.clientOrigins.add(token, Handshake::origin(wsi));
    m_queue.open(token);
    const bool onlyClient = ++clientCount == 1;
    setIdleValue();
    platform::Console::line("Client connect!");
    lwsl_user("LWS_CALLBACK_ESTABLISHED\n");
    armTimer(wsi);
    // Its requests wait until its printer connection has been looked after.
    m_pacer.open(token, false);
    m_chores.post([this, token, onlyClient] { connectPrinterFor(token, onlyClient); });
    return 0;
}

void WsProtocol::connectPrinterFor(void* connection, bool onlyClient) {
    // A job of another client is left alone; a client alone starts from a clean state.
    if (onlyClient) m_service.resetJob();
    bool connected = false;
    if (m_service.printerSelected) {
        if (char* text = m_service.sdk().getConnectPrinter()) {
            connected = true;
            m_service.sdk().freeData(text);
        }
    }
    if (!connected && !m_stopping) m_service.autoConnectPrinter();
    m_pacer.setReady(connection);
}

int WsProtocol::onClosed(Session* session) {
    void* token = tokenOf(session);
    Connection* c = find(token);
    if (!c) return 0;
    const bool overflowed = c->closing;
    QV_LOG_INFO << "connection " << reinterpret_cast<uintptr_t>(token) << " closed "
                << (c->closeReason  ? std::string("by the server: ") + c->closeReason
                    : c->peerClosed ? std::string("by the client")
                                    : std::string("without a close frame: the client went, or its pings went unanswered"));
    m_queued.remove(token, c->assembler.size());
    m_connections.erase(token);
    m_queued.remove(token, m_pacer.close(token));
    m_service.clientOrigins.remove(token);
    // A large queue dropped (or one dropped at its bound): give the memory back.
    if (m_queue.close(token) >= kReleaseBytes || overflowed) platform::Memory::releaseFreed();
    const bool lastClient = --clientCount == 0;
    setIdleValue();
    lwsl_user("LWS_CALLBACK_CLOSED\n");
    // Only what this client held is released: its job, and the printer when nobody is left.
    // The clean-up takes its place in the printer's line now, after every request that came
    // before, and acts when its turn comes on a job its client still owns.
    const bool ownsJob = m_service.jobs.owns(token);
    if (ownsJob || lastClient) {
        auto turn = std::make_shared<PrinterLine::Turn>(m_service.line.take(token, PrinterLine::Kind::JobTurn));
        const auto cleanUp = [this, token, lastClient, turn] {
            // Nobody is left to hear of an update: it is cancelled, and the clean-up comes after it.
            if (lastClient) m_service.cutWork();
            // Not begun once the server is shutting down: its shut-down stops the job itself.
            const bool due = m_service.line.wait(*turn, PrinterLine::Mode::After) == PrinterLine::Waited::Go;
            const bool owns = due && m_service.jobs.owns(token);
            if (owns) m_service.stopPrintApi();
            if (due && lastClient) m_service.closePrinterApi();
            if (owns || (due && lastClient)) m_service.resetJob();
            m_service.jobs.departed(token);
        };
        // A departed owner's clean-up may wait for another client's update: apart from the new
        // clients' connections, which never wait for it. The last client's comes before the
        // next client's connection.
        (lastClient ? m_chores : m_departures).post(cleanUp);
    }
    return 0;
}

int WsProtocol::onReceive(struct lws* wsi, Session* session, const char* in, size_t len) {
    void* token = tokenOf(session);
    Connection* c = find(token);
    if (!c || c->closing) return 0;  // a closing client's data is not kept
    armTimer(wsi);  // a busy client is not idle
    // Its data shows the connection alive: a client inside one long frame cannot answer a ping
    // before the frame ends, and must not be hung up on for it.
    lws_validity_confirmed(wsi);
    const bool final = lws_is_final_fragment(wsi);
    std::string message;
    const size_t before = c->assembler.size();
    const MessageAssembler::Result result =
        c->assembler.add(in, len, final, message, lws_remaining_packet_payload(wsi));
    // A complete message stays counted until its request has ended.
    const size_t after = c->assembler.size() + message.size();
    if (after > before) {
        m_queued.add(token, after - before);
    } else {
        m_queued.remove(token, before - after);
    }
    switch (result) {
    case MessageAssembler::Result::Partial:
        break;
    case MessageAssembler::Result::TooLarge:
        QV_LOG_ERROR << "request larger than " << MessageAssembler::kLimit << " bytes refused";
        {
            const std::string reply = ApiReply::makeResult(
                "", -1, "message larger than " + std::to_string(MessageAssembler::kLimit) + " bytes refused!", -1);
            m_queue.push(token, reply.data(), static_cast<int>(reply.size()));
        }
        break;
    case MessageAssembler::Result::Complete:
        if (m_pacer.add(token, std::move(message)) && !c->readPaused) {
            // Read no more from this client until its requests have been started.
            c->readPaused = true;
            lws_rx_flow_control(wsi, 0);
        }
        break;
    }
    return 0;
}

void WsProtocol::startRequest(void* connection, std::string message, PrinterLine::Turn place) {
    ++m_requestsRunning;
    const size_t bytes = message.size();
    try {
        auto held = std::make_shared<PrinterLine::Turn>(std::move(place));  // a task is copyable
        m_requestThreads.run([this, connection, bytes, held, message = std::move(message)]() mutable {
            const size_t replied = m_dispatcher.callPrintApi(std::move(message), connection, std::move(*held));
            // A reply of megabytes (a file, a preview) was built of copies that the heap keeps
            // once freed; given back, what the clients cost is what is counted for them.
            if (replied >= kReleaseBytes) platform::Memory::releaseFreed();
            m_queued.remove(connection, bytes);
            m_pacer.finished(connection);
            --m_requestsRunning;
        });
    } catch (const std::system_error& e) {
        m_queued.remove(connection, bytes);
        m_pacer.finished(connection);
        --m_requestsRunning;
        QV_LOG_ERROR << "request thread not started:" << e.what();
    }
}

void WsProtocol::stopTaking() {
    m_stopping = true;
    m_pacer.stop();
    m_chores.close();
    m_departures.close();
    m_beats.close();
}

bool WsProtocol::waitQuiet(uint64_t deadlineMs) {
    const bool chores = m_chores.waitIdle(deadlineMs) && m_departures.waitIdle(deadlineMs);
    const bool beats = m_beats.waitIdle(deadlineMs);
    while (m_requestsRunning > 0 && platform::Clock::tickMs() < deadlineMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return chores && beats && m_requestsRunning == 0;
}

void WsProtocol::waitWritten(uint64_t deadlineMs) {
    while (m_queue.waiting() > 0 && platform::Clock::tickMs() < deadlineMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void WsProtocol::closeAll(uint64_t deadlineMs) {
    m_closeAll = true;
    wake();
    while (clientCount > 0 && platform::Clock::tickMs() < deadlineMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void WsProtocol::shutdown() {
    stopTaking();
    m_chores.stop();
    m_departures.stop();
    m_beats.stop();
}

int WsProtocol::onWriteable(struct lws* wsi, Session* session) {
    void* token = tokenOf(session);
    Connection* c = find(token);
    if (!c) return 0;
    if (c->closing) {
        // The close frame says why; the library sends it as it closes.
        const char* reason = c->closeReason ? c->closeReason : "";
        lws_close_reason(wsi, static_cast<enum lws_close_status>(c->closeStatus),
                         reinterpret_cast<unsigned char*>(const_cast<char*>(reason)), std::strlen(reason));
        return -1;
    }
    std::string framed;
    bool more = false;
    // One write per writeable turn; ask again while texts remain, and once more after the last:
    // the text written counts as held until the library asks for more (what the socket did not
    // take the library keeps, and it asks only once that is out).
    const bool taken = m_queue.takeFront(token, framed, more) == OutgoingQueue::Take::Taken;
    if (taken) {
        const size_t length = framed.size() - OutgoingQueue::kHeadRoom - 1;
        char* text = framed.data() + OutgoingQueue::kHeadRoom;
        platform::Console::write("write to websocket:" + std::string(text, length));
        const int written = lws_write(wsi, reinterpret_cast<unsigned char*>(text), length, LWS_WRITE_TEXT);
        platform::Console::line("writeSize is: " + std::to_string(written));
        armTimer(wsi);  // a client being answered is not idle
    }
    if (more || taken) lws_callback_on_writable(wsi);
    if (!c->readPaused) lws_rx_flow_control(wsi, 1);
    return 0;
}

int WsProtocol::onTimer(struct lws* wsi, Session* session) {
    Connection* c = find(tokenOf(session));
    if (!c || c->closing) return 0;
    // The server itself has stopped reading from this client for its backlog: its answers to the
    // library's pings wait unread with its requests. It is not to be hung up on for that.
    if (c->readPaused) lws_validity_confirmed(wsi);
    cQvPrinterService& s = m_service;
    const uint64_t now = platform::Clock::tickMs();
    const HeartBeat::Tick tick = s.heartBeatState().check(s, now);
    if (tick == HeartBeat::Tick::Beat) {
        lwsl_user("LWS_CALLBACK_TIMER\n");
        // One beat at a time, off the service thread; its notices go to every client.
        if (!m_beatPending.exchange(true)) {
            // Requests and new clients do not wait for it: its probing may take seconds when
            // printers are silent.
            m_beats.post([this] {
                if (!m_stopping) m_service.heartBeat(&WsProtocol::pushOutgoingMessage, everyConnection());
                m_beatPending = false;
            });
        }
    } else if (tick == HeartBeat::Tick::Busy && !s.printerFree && s.m_printState == 1 && s.firmwareIdle &&
               now - m_lastBusyTick >= kTickMs) {
        // Ticks are counted once per tick time, however many clients are connected.
        m_lastBusyTick = now;
        if (++s.busyTicks >= kBusyTickLimit) s.freePrinter();
    }
    armTimer(wsi);
    return 0;
}

void WsProtocol::closeHolding(void* token, Connection& c) {
    closeFor(token, c, "over the bound of what the server holds for all clients");
    m_queue.close(token);
    m_queued.remove(token, m_pacer.close(token) + c.assembler.size());
    c.assembler = MessageAssembler();
    platform::Memory::releaseFreed();
}

void WsProtocol::closeFor(void* token, Connection& c, const char* reason, int status) {
    c.closing = true;
    c.closeReason = reason;
    c.closeStatus = status;
    // A reply the client has not read yet holds the line, and the library holds what is left of
    // it: no close frame could follow it, and the memory is what the bounds are for. Closed now.
    if (lws_partial_buffered(c.wsi)) {
        QV_LOG_ERROR << "closing connection " << reinterpret_cast<uintptr_t>(token) << " at once, its reply unread: "
                     << reason;
        lws_set_timeout(c.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        return;
    }
    QV_LOG_ERROR << "closing connection " << reinterpret_cast<uintptr_t>(token) << ": " << reason;
    lws_callback_on_writable(c.wsi);
    lws_set_timeout(c.wsi, PENDING_TIMEOUT_USER_OK, kCloseSecs);
}

void WsProtocol::onWake() {
    const OutgoingQueue::Wake wake = m_queue.takeWake();
    for (void* token : wake.writable) {
        if (Connection* c = find(token); c && !c->closing) lws_callback_on_writable(c->wsi);
    }
    for (void* token : wake.overflowed) {
        Connection* c = find(token);
        if (!c || c->closing) continue;
        lwsl_user("closing a connection that does not read its replies\n");
        closeFor(token, *c, "its replies are not read: over the bound of what the server holds for it");
    }
    for (const QueuedBytes::Named& named : m_queued.takeNamed()) {
        // Gone already, or its request threads still hold what it sent: nothing to close.
        Connection* c = find(named.connection);
        if (!c || c->closing) continue;
        lwsl_user("closing the connection holding the most: over the bound of all clients\n");
        closeHolding(named.connection, *c);
    }
    if (m_closeAll) {
        for (auto& [token, c] : m_connections) {
            if (!c.closing) closeFor(token, c, "the print server is shutting down", kClosedGoingAway);
        }
    }
    for (void* token : m_pacer.takeResumable()) {
        Connection* c = find(token);
        if (!c || !c->readPaused) continue;
        c->readPaused = false;
        lws_rx_flow_control(c->wsi, 1);
    }
}
