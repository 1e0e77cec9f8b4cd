#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which WebSocket handshakes the server takes and which clients it trusts with the requests that
// read the user's files, flash firmware or write raw printer bytes. Browsers let a page of any site open a WebSocket to
// this computer and always send the page's Origin; programs (the Node add-on, desktop clients)
// send none. Pure functions; any thread.
class OriginPolicy {
public:
    // A Host header that names this computer: "localhost", a name ending in ".localhost",
    // 127.x.y.z or "[::1]", each with or without ":port". Anything else (a page that reached the
    // loopback port under its own name through DNS rebinding, a missing or malformed header) is
    // refused before the upgrade.
    static bool isLoopbackHost(std::string_view host);
    // Trusted: no Origin header; http(s)://localhost, 127.0.0.1 or [::1] on any port; or an
    // origin listed exactly. "null" (file pages, sandboxed frames) only when listed; anything
    // malformed never.
    static bool isTrusted(const std::optional<std::string>& origin, const std::vector<std::string>& listed);
    // The listed origins of a settings text: one a line, blanks around them and empty lines
    // dropped.
    static std::vector<std::string> parseList(const std::string& text);
    // An origin as a user may list it, in the form browsers send (scheme and host in lower case):
    // "null", or scheme://host[:port] with no path. Nothing when it is not one.
    static std::optional<std::string> normalize(std::string_view origin);
};
