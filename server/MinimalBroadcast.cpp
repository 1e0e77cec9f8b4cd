/*
 * Keeps the latest received message and a linked list of open sessions. Receiving replaces the
 * message, raises a counter and asks for a writable callback on every session; the write itself
 * happens in that callback. A session that has not been written to before the next message arrives
 * gets just the newer one.
 */
#include "server/MinimalBroadcast.h"

#include <cstdlib>
#include <cstring>

#include "server/Handshake.h"

namespace {

// Touched only on the service thread.
struct Shared {
    MinimalBroadcast::Session* sessions = nullptr;
    unsigned char* message = nullptr;  // LWS_PRE bytes of room, then the text
    size_t length = 0;
    int current = 0;
};
Shared g_shared;

void unlink(MinimalBroadcast::Session* session) {
    // Walking the links rather than the sessions lets the head be removed like any other entry.
    for (MinimalBroadcast::Session** p = &g_shared.sessions; *p; p = &(*p)->next) {
        if (*p == session) {
            *p = session->next;
            return;
        }
    }
}

}  // namespace

int MinimalBroadcast::minimalProtocolCallback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
    auto* session = static_cast<Session*>(user);
    switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return Handshake::refuseForeignHost(wsi);
    case LWS_CALLBACK_ESTABLISHED:
        session->next = g_shared.sessions;
        g_shared.sessions = session;
        session->wsi = wsi;
        // Starting at the current number keeps a new client from being sent a message that arrived
        // before it connected.
        session->lastMessage = g_shared.current;
        break;
    case LWS_CALLBACK_CLOSED:
        unlink(session);
        break;
    case LWS_CALLBACK_RECEIVE: {
        std::free(g_shared.message);
        g_shared.length = len;
        // lws_write needs LWS_PRE writable bytes in front of the payload.
        g_shared.message = static_cast<unsigned char*>(std::malloc(LWS_PRE + len));
        if (!g_shared.message) {
            g_shared.length = 0;
            lwsl_user("OOM: dropping\n");
            break;
        }
        std::memcpy(g_shared.message + LWS_PRE, in, len);
        ++g_shared.current;
        // The sender is in the list too, so it gets its own message back.
        for (Session* s = g_shared.sessions; s; s = s->next) lws_callback_on_writable(s->wsi);
        break;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
        if (!g_shared.message || session->lastMessage == g_shared.current) break;
        const int written = lws_write(wsi, g_shared.message + LWS_PRE, g_shared.length, LWS_WRITE_TEXT);
        if (written < static_cast<int>(g_shared.length)) {
            lwsl_err("ERROR %d writing to ws\n", written);
            // A non-zero return makes the library close this connection.
            return -1;
        }
        session->lastMessage = g_shared.current;
        break;
    }
    default:
        break;
    }
    return 0;
}
