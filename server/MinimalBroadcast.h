#pragma once
#include <libwebsockets.h>

#include <cstddef>

// The "lws-minimal" protocol: every message one of its clients sends is written to all of its
// clients. Independent of the print server. One shared state for all listening addresses.
class MinimalBroadcast {
public:
    // Per-connection record kept by the library.
    struct Session {
        Session* next;
        struct lws* wsi;
        int lastMessage;
    };
    static constexpr size_t kRxBufferSize = 128;

    static int minimalProtocolCallback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len);
};
