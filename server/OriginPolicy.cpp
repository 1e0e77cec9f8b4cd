/*
 * Judges the Host and Origin values of a request by their text alone, with no name lookup.
 * isLoopbackHost tells whether a Host value names the local machine. isTrusted accepts an Origin
 * that is in normal form and is either listed or a local http(s) one; parseList turns a text with
 * one origin per line into such a list. Both judgements share splitPort, whose results are views
 * into the caller's text.
 */
#include "server/OriginPolicy.h"

#include <algorithm>
#include <cctype>

namespace {

bool isDigits(std::string_view s) {
    // The empty test is needed because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Printable ASCII only: a control character or a byte above 127 makes the header unusable.
bool printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool validPort(std::string_view port) {
    // At most five digits reach std::stol, so it cannot overflow; 99999 then fails the range test.
    if (!isDigits(port) || port.size() > 5) return false;
    const long n = std::stol(std::string(port));
    return n > 0 && n < 65536;
}

// host[:port] into host and port (empty when absent); false when the port part is malformed.
bool splitPort(std::string_view hostPort, std::string_view& host, std::string_view& port) {
    size_t colon = std::string_view::npos;
    // An IPv6 host has colons of its own, so just the one right after the bracket starts a port:
    // "[::1]:8080" gives "[::1]" and "8080", while "[::1]x" is malformed.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return false;
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        colon = hostPort.find(':');
    }
    host = hostPort.substr(0, colon);
    port = colon == std::string_view::npos ? std::string_view() : hostPort.substr(colon + 1);
    // A colon with nothing after it is malformed, not an absent port.
    return colon == std::string_view::npos || validPort(port);
}

bool isLoopbackV4(std::string_view host) {
    int parts = 0;
    size_t start = 0;
    // The bound includes host.size() so that a trailing dot yields an empty part and fails:
    // "127.0.0.1." is refused, as is "127.1" with its two parts. Any full address starting with
    // 127 passes.
    while (start <= host.size()) {
        const size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (!isDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// A DNS label sequence: letters, digits and hyphens, no empty label.
bool isHostName(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != host.npos) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    });
}

}  // namespace

bool OriginPolicy::isLoopbackHost(std::string_view hostHeader) {
    if (hostHeader.empty() || !printable(hostHeader)) return false;
    std::string_view host, port;
    if (!splitPort(hostHeader, host, port)) return false;
    const std::string name = lower(host);
    if (name == "localhost" || name == "[::1]") return true;
    const std::string suffix = ".localhost";
    // The strict comparison demands something before the suffix: "app.localhost" goes on to
    // isHostName, ".localhost" does not.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return isHostName(name);
    }
    return isLoopbackV4(name);
}

std::optional<std::string> OriginPolicy::normalize(std::string_view origin) {
    if (origin.empty() || !printable(origin)) return std::nullopt;
    if (origin == "null") return std::string(origin);
    const size_t sep = origin.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    const std::string scheme = lower(origin.substr(0, sep));
    if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }) ||
        !std::isalpha(static_cast<unsigned char>(scheme[0]))) {
        return std::nullopt;
    }
    const std::string_view rest = origin.substr(sep + 3);
    // An origin has no user, path, query or fragment.
    if (rest.empty() || rest.find_first_of("/?#@,\\") != std::string_view::npos) return std::nullopt;
    std::string_view host, port;
    if (!splitPort(rest, host, port) || host.empty()) return std::nullopt;
    const std::string name = lower(host);
    const bool v6 = name.front() == '[';
    if (!v6 && !isHostName(name)) return std::nullopt;
    // The first character outside the set must be the closing bracket at the end, and "[]" is too
    // short. Just the characters are checked, not the address structure.
    if (v6 && (name.size() < 3 || name.find_first_not_of("0123456789abcdef:.", 1) != name.size() - 1)) {
        return std::nullopt;
    }
    return scheme + "://" + name + (port.empty() ? "" : ":" + std::string(port));
}

bool OriginPolicy::isTrusted(const std::optional<std::string>& origin, const std::vector<std::string>& listed) {
    // A request without an Origin header is accepted.
    if (!origin) return true;
    const std::optional<std::string> form = normalize(*origin);
    // Browsers send origins in normal form already; anything else is not what a browser sends.
    if (!form || *form != *origin) return false;
    // The comparison is exact, so a listed entry with capitals or a path never matches. "null" is
    // accepted through the list alone.
    if (std::find(listed.begin(), listed.end(), *origin) != listed.end()) return true;
    if (*form == "null") return false;
    const size_t sep = form->find("://");
    const std::string scheme = form->substr(0, sep);
    if (scheme != "http" && scheme != "https") return false;
    std::string_view host, port;
    // The result can be ignored because normalize has already split the same text successfully.
    // host points into form.
    splitPort(std::string_view(*form).substr(sep + 3), host, port);
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

std::vector<std::string> OriginPolicy::parseList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Trimming the carriage return lets lines ending in CRLF match; blank lines are dropped.
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        if (first != std::string::npos) out.push_back(line.substr(first, last - first + 1));
        start = end + 1;
    }
    return out;
}
