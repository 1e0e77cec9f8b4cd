#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bpeer {

using Bytes = std::string;

// One step of an answer: after delayMs, write bytes (or close the connection).
struct Reply {
    enum Kind { Write, Close };
    Kind kind = Write;
    uint32_t delayMs = 0;
    Bytes bytes;

    static Reply text(Bytes b, uint32_t delayMs = 0) { return Reply{Write, delayMs, std::move(b)}; }
    // n bytes of a repeating pattern ("0123456789" ...), as a printer's long report.
    static Reply burst(size_t n, uint32_t delayMs = 0);
    static Reply close(uint32_t delayMs = 0) { return Reply{Close, delayMs, {}}; }
};

// When the bytes received on an endpoint (since the last match there) contain match, the rule
// fires: its replies are played in order (an empty list is silence). times < 0: every time.
struct Rule {
    Bytes match;
    std::vector<Reply> replies;
    int times = -1;
};

// Parses one control line of the peer program:
//   on TEXT => REPLY [| REPLY]...   REPLY: [@MS ]TEXT, or [@MS ]burst N, or [@MS ]close
//   silence TEXT
// TEXT takes C escapes (\r \n \t \\ \xHH). Nothing for a malformed line.
std::optional<Rule> parseRule(const std::string& line);
// "\x02abc\r\n" -> the bytes; nothing for a bad escape.
std::optional<Bytes> unescape(const std::string& text);
// Printable form of bytes for logs ("\x02" for control bytes).
std::string escape(const Bytes& bytes);

}  // namespace bpeer
