/*
 * Turns control lines into rules and converts bytes to and from their escaped text form.
 * parseRule() splits a line into the text to match and its replies, parseReply() reads each reply
 * with its optional delay, and both pass their texts through unescape(). An error at any level
 * comes back as an empty optional, so a line gives a complete rule or none.
 */
#include "tools/barcodePrinterPeer/PeerScript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace bpeer {

Reply Reply::burst(size_t n, uint32_t delayMs) {
    Bytes b(n, '\0');
    // The pattern restarts every ten bytes: n = 12 gives "012345678901".
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>('0' + i % 10);
    return Reply{Write, delayMs, b};
}

std::optional<Bytes> unescape(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // i stands on the 'x' here, so both digits must lie at i + 1 and i + 2; a text ending
            // in "\x0" is refused.
            if (i + 2 >= text.size()) return std::nullopt;
            if (!std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
                return std::nullopt;
            // Exactly two digits are taken: "\x41B" gives 'A' followed by a plain 'B'.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

std::string escape(const Bytes& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

namespace {

// Runs before unescape(), so a text that must begin or end with a space has to write it as \x20.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::optional<Reply> parseReply(std::string part) {
    part = trim(part);
    uint32_t delay = 0;
    if (!part.empty() && part[0] == '@') {
        size_t space = part.find(' ');
        delay = static_cast<uint32_t>(std::strtoul(part.c_str() + 1, nullptr, 10));
        // For "@300 burst 5" the delay is 300 and "burst 5" remains; "@50" alone leaves an empty
        // text, a reply without bytes.
        part = space == std::string::npos ? std::string() : trim(part.substr(space + 1));
    }
    // The words are compared before unescaping, so "\x63lose" sends the text "close" instead of
    // closing.
    if (part == "close") return Reply::close(delay);
    if (part.rfind("burst ", 0) == 0) return Reply::burst(std::strtoul(part.c_str() + 6, nullptr, 10), delay);
    auto bytes = unescape(part);
    if (!bytes) return std::nullopt;
    return Reply::text(*bytes, delay);
}

}  // namespace

std::optional<Rule> parseRule(const std::string& line) {
    if (line.rfind("silence ", 0) == 0) {
        auto match = unescape(trim(line.substr(8)));
        // An empty match would be found in whatever arrives, so it is refused.
        if (!match || match->empty()) return std::nullopt;
        return Rule{*match, {}, -1};
    }
    if (line.rfind("on ", 0) != 0) return std::nullopt;
    // The first arrow divides the line; a match that contains " => " must escape part of it, while
    // a reply may hold it as it is.
    size_t arrow = line.find(" => ");
    if (arrow == std::string::npos) return std::nullopt;
    auto match = unescape(trim(line.substr(3, arrow - 3)));
    if (!match || match->empty()) return std::nullopt;
    Rule rule{*match, {}, -1};
    std::string rest = line.substr(arrow + 4);
    size_t start = 0;
    for (;;) {
        size_t bar = rest.find(" | ", start);
        auto reply = parseReply(rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (!reply) return std::nullopt;
        rule.replies.push_back(*reply);
        if (bar == std::string::npos) break;
        // Skips the three characters of " | ".
        start = bar + 3;
    }
    return rule;
}

}  // namespace bpeer
