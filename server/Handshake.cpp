/*
 * Copies single handshake headers out of the library and turns away a connection whose Host is not
 * a loopback name. A header that cannot be taken whole becomes kUnreadable instead of a cut value,
 * so a check never runs on part of a name.
 */
#include "server/Handshake.h"

#include "server/OriginPolicy.h"
#include "unit/log/Log.h"

std::optional<std::string> Handshake::header(struct lws* wsi, enum lws_token_indexes token) {
    const int length = lws_hdr_total_length(wsi, token);
    // Absent (or empty, which only a program can send, and programs send no Origin at all).
    if (length <= 0) return std::nullopt;
    // The buffer also holds the terminating null: 511 characters still fit, 512 count as
    // unreadable.
    if (static_cast<size_t>(length) >= kHeaderLimit) return std::string(kUnreadable);
    char buffer[kHeaderLimit] = {};
    const int copied = lws_hdr_copy(wsi, buffer, sizeof buffer, token);
    if (copied < 0 || copied != length) return std::string(kUnreadable);
    return std::string(buffer, static_cast<size_t>(copied));
}

int Handshake::refuseForeignHost(struct lws* wsi) {
    const std::optional<std::string> host = header(wsi, WSI_TOKEN_HOST);
    // A handshake without a Host is refused as well.
    if (host && OriginPolicy::isLoopbackHost(*host)) return 0;
    QV_LOG_ERROR << "WebSocket handshake for a host that is not this computer refused";
    lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, nullptr);
    return -1;
}

std::optional<std::string> Handshake::origin(struct lws* wsi) { return header(wsi, WSI_TOKEN_ORIGIN); }
