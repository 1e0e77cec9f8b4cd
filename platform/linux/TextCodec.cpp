/*
 * Converts and checks text byte by byte: hex digits and percent escapes to raw bytes, damaged
 * UTF-8 to valid UTF-8, UTF-8 to UTF-16LE, and GBK to and from UTF-8 through iconv. The hex and
 * percent decoders share hexDigitValue, whose -1 marks a character that is no hex digit. The
 * UTF-16 path first goes through replaceInvalidUtf8, which asks isValidUtf8 about one sequence at
 * a time. The iconv conversions report failure as an empty optional.
 */
#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes per input byte is more than either direction needs, as a two-byte GBK character
    // usually takes three in UTF-8. Empty input gives an empty string, not a failure.
    std::vector<char> out(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // All or nothing: one invalid or cut-off character fails the whole text, and what was
    // converted before it is dropped.
    if (rc == static_cast<size_t>(-1) || srcLeft != 0) return std::nullopt;
    return std::string(out.data(), out.size() - dstLeft);
}

}  // namespace

int TextCodec::hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool TextCodec::hexToBytes(const char* text, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i) {
        const int value = hexDigitValue(text[i]);
        if (value < 0) return false;
        if (i % 2 == 0) {
            // The high digit assigns the byte and the low digit is ORed in: "4F" stores 0x40, then
            // 0x4F. With an odd count the last digit is checked but not stored, so out needs count
            // / 2 bytes.
            if (i + 1 < count) out[i / 2] = static_cast<unsigned char>(value << 4);
        } else {
            out[i / 2] |= static_cast<unsigned char>(value);
        }
    }
    return true;
}

std::string TextCodec::percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, an 'A'. A '%' without two hex digits after it stays as it
        // is, and decoded text is not scanned again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool TextCodec::isValidUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // Checked before the loop below, which would otherwise read past the end of a cut-off
        // sequence.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

std::string TextCodec::replaceInvalidUtf8(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t n = 1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
        const std::string piece = text.substr(i, n);
        if (piece.size() == n && isValidUtf8(piece)) {
            out += piece;
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good character right after a broken lead byte
            // survives: E4 41 becomes U+FFFD and 'A'.
            ++i;
        }
    }
    return out;
}

std::string TextCodec::utf8ToUtf16Le(const std::string& text) {
    const std::string valid = replaceInvalidUtf8(text);
    std::string out;
    auto unit = [&out](uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    const auto* s = reinterpret_cast<const unsigned char*>(valid.data());
    for (size_t i = 0; i < valid.size();) {
        const unsigned char c = s[i];
        uint32_t cp;
        size_t len;
        // The lead byte alone decides the length, and the loop below checks no bounds; both rely
        // on the replacement done above.
        if (c < 0x80) { cp = c; len = 1; }
        else if (c < 0xE0) { cp = c & 0x1F; len = 2; }
        else if (c < 0xF0) { cp = c & 0x0F; len = 3; }
        else { cp = c & 0x07; len = 4; }
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += len;
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, whose top bits give D83D and low ten bits
            // DE00, written as 3D D8 00 DE.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::optional<std::string> TextCodec::gbkToUtf8(const std::string& gbk) { return convert("UTF-8", "GBK", gbk); }

std::optional<std::string> TextCodec::utf8ToGbk(const std::string& utf8) { return convert("GBK", "UTF-8", utf8); }

}  // namespace platform
