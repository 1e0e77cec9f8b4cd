#pragma once
#include <libwebsockets.h>

#include <cstddef>
#include <optional>
#include <string>

// The headers of a WebSocket handshake that the server judges. Service thread, inside the
// library's callbacks, while the handshake's headers are still held.
class Handshake {
public:
    // Longer headers are not cut into a shorter value: they count as unreadable.
    static constexpr size_t kHeaderLimit = 512;
    static constexpr const char* kUnreadable = "<unreadable>";

    // For LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: a handshake whose Host does not name this
    // computer gets HTTP 403 and no upgrade (nonzero: the library drops the connection).
    static int refuseForeignHost(struct lws* wsi);
    // The Origin header: nothing when there is none, kUnreadable when it is too long.
    static std::optional<std::string> origin(struct lws* wsi);

private:
    static std::optional<std::string> header(struct lws* wsi, enum lws_token_indexes token);
};
