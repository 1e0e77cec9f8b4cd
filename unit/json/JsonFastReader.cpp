/*
 * Parses JSON text into a Json::Value in one forward pass, and gives up on whatever it does not
 * handle itself, so that the caller can turn to another reader. One cursor moves through the text:
 * value() looks at the next character and hands over to the object, array, string or number
 * routine, and the two containers call value() again for what they hold. The first false travels
 * straight up to read(), which then clears the result. A false therefore means malformed or merely
 * unsupported text.
 */
#include "unit/json/JsonFastReader.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxDepth = 200;     // deeper texts go to the caller's reader and its own limit
constexpr int kMaxIntDigits = 18;  // always fits in 64 bits; longer numbers go to the caller

class Parser {
public:
    // The text is not copied, so it must outlive the parser. It needs no terminating zero, because
    // the end pointer bounds every read.
    Parser(const char* begin, const char* end, JsonFastReader::Integers integers)
        : p_(begin), end_(end), legacy_(integers == JsonFastReader::Integers::Legacy) {}

    // Accepts exactly one object or array with nothing but white space around it. A bare 12 is
    // refused, and so is {} followed by x.
    bool document(Json::Value& root) {
        skipSpace();
        if (p_ == end_ || (*p_ != '{' && *p_ != '[')) return false;
        if (!value(root, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The length is compared first so that memcmp stays inside the text. What follows the word is
    // not checked here: in [truex] the array refuses the x, as it expects a comma or bracket.
    bool literal(const char* word, size_t length) {
        if (static_cast<size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) return false;
        p_ += length;
        return true;
    }

    // Expects the cursor on the value's first character and leaves it just behind the last. After
    // a failure, out may be partly filled.
    bool value(Json::Value& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return object(out, depth + 1);
        case '[': return array(out, depth + 1);
        case '"': {
            // Without escapes the value is copied straight from the text, once.
            const char* run = p_ + 1;
            // The first quote found closes the string only if no backslash stands before it. In
            // "a\"b" it is the escaped one, so string() starts over from the opening quote, where
            // the cursor still is.
            const char* stop = static_cast<const char*>(std::memchr(run, '"', static_cast<size_t>(end_ - run)));
            if (stop != nullptr && std::memchr(run, '\\', static_cast<size_t>(stop - run)) == nullptr) {
                out = Json::Value(run, stop);
                p_ = stop + 1;
                return true;
            }
            if (!string(text_)) return false;
            out = Json::Value(text_.data(), text_.data() + text_.size());
            return true;
        }
        case 't':
            if (!literal("true", 4)) return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false", 5)) return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null", 4)) return false;
            out = Json::Value();
            return true;
        default: return number(out);
        }
    }

    bool object(Json::Value& out, int depth) {
        // The outermost container has depth 1, so 200 nested levels pass and the 201st is refused,
        // which bounds the recursion.
        if (depth > kMaxDepth) return false;
        out = Json::Value(Json::objectValue);
        ++p_;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"' || !string(key)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            // A repeated key keeps its last value, as jsoncpp does.
            if (!value(out[key], depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            // After a comma the loop insists on another key, so {"a":1,} is refused.
            ++p_;
        }
    }

    bool array(Json::Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        out = Json::Value(Json::arrayValue);
        ++p_;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (Json::ArrayIndex index = 0;; ++index) {
            skipSpace();
            // Elements are parsed in place. In [1,] the closing bracket reaches number(), which
            // refuses it for want of a digit.
            if (!value(out[index], depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
        }
    }

    // At the opening quote. Plain runs are copied whole; escapes as jsoncpp decodes them.
    bool string(std::string& out) {
        out.clear();
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\') ++p_;
            out.append(run, static_cast<size_t>(p_ - run));
            if (p_ == end_) return false;
            if (*p_++ == '"') return true;
            if (p_ == end_) return false;
            switch (*p_++) {
            case '"': out += '"'; break;
            case '/': out += '/'; break;
            case '\\': out += '\\'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (end_ - p_ < 4) return false;
                for (int i = 0; i < 4; ++i) {
                    const char c = *p_++;
                    code <<= 4;
                    if (c >= '0' && c <= '9') code |= static_cast<unsigned>(c - '0');
                    else if (c >= 'a' && c <= 'f') code |= static_cast<unsigned>(c - 'a' + 10);
                    else if (c >= 'A' && c <= 'F') code |= static_cast<unsigned>(c - 'A' + 10);
                    else return false;
                }
                // Surrogates are refused even as a valid pair, so a text with such an escape is
                // left to the caller, as is one with an escaped zero.
                if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Json::Value& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        // A leading zero stands alone: in 01 the cursor stops at the 1, which the check for an end
        // character below then refuses.
        if (*p_ == '0') ++p_;
        else
            while (p_ != end_ && digit(*p_)) ++p_;
        const char* integralEnd = p_;
        // Set by a point or an exponent, so 1e3 is stored as a double although its value is whole.
        bool fraction = false;
        if (p_ != end_ && *p_ == '.') {
            fraction = true;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            fraction = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        // The next character must end the number as JSON has it (jsoncpp tokenises alike).
        if (p_ != end_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' &&
            *p_ != '\t')
            return false;
        // from_chars ignores the locale, so the point is always the decimal sign. It must consume
        // the same characters as the scan above, and a number out of range such as 1e400 is
        // refused.
        if (fraction) {
            double d = 0;
            const auto [at, error] = std::from_chars(start, p_, d);
            // Subnormals: C libraries differ on whether they are a range error.
            if (error != std::errc() || at != p_ || (d != 0 && std::fabs(d) < DBL_MIN)) return false;
            out = d;
            return true;
        }
        const char* digits = start + (negative ? 1 : 0);
        // With at most 18 digits the magnitude stays below 10^18, so neither the sum in the loop
        // nor the negation can overflow.
        if (integralEnd - digits > kMaxIntDigits) return false;
        std::uint64_t magnitude = 0;
        for (const char* c = digits; c != integralEnd; ++c) magnitude = magnitude * 10 + static_cast<unsigned>(*c - '0');
        // The legacy mode changes only the stored type of positive numbers above INT_MAX:
        // 2147483647 stays signed, 2147483648 becomes unsigned. Negative numbers are signed in
        // both modes.
        if (negative) out = Json::Value(static_cast<Json::Int64>(-static_cast<std::int64_t>(magnitude)));
        else if (legacy_ && magnitude > static_cast<std::uint64_t>(INT_MAX)) out = Json::Value(static_cast<Json::UInt64>(magnitude));
        else out = Json::Value(static_cast<Json::Int64>(magnitude));
        return true;
    }

    // The next unread character. It is compared with end_ before it is read, since it may stand at
    // the end after any step.
    const char* p_;
    const char* end_;
    bool legacy_;
    std::string text_;  // scratch for string values
};

}  // namespace

bool JsonFastReader::read(const char* begin, const char* end, Json::Value& root, Integers integers) {
    Parser parser(begin, end, integers);
    if (begin != nullptr && parser.document(root)) return true;
    // A failed parse may leave members or elements behind, so the root is set back to null.
    root = Json::Value();
    return false;
}
