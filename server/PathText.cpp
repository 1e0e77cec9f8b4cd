#include "server/PathText.h"

#include <cctype>

#include "platform/TextCodec.h"
#include "server/ApiReply.h"

namespace {

// Reads "%", white space, then one or two hex digits at pos. Returns the characters consumed
// (0 when nothing was converted) and the byte.
size_t readEscape(const std::string& s, size_t pos, unsigned char& byte) {
    if (s[pos] != '%') return 0;
    size_t i = pos + 1;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    int value = 0;
    int digits = 0;
    while (digits < 2 && i < s.size() && platform::TextCodec::hexDigitValue(s[i]) >= 0) {
        value = value * 16 + platform::TextCodec::hexDigitValue(s[i]);
        ++i;
        ++digits;
    }
    if (digits == 0) return 0;
    byte = static_cast<unsigned char>(value);
    return i - pos;
}

}  // namespace

int PathText::decodeUtf8Path(const std::string& source, std::string& result) {
    result.clear();
    std::string bytes;
    size_t pos = 0;
    while (pos < source.size()) {
        if (bytes.size() == kMaxPathBytes) return -1;
        unsigned char byte = 0;
        const size_t used = readEscape(source, pos, byte);
        if (used > 0) {
            bytes += static_cast<char>(byte);
            pos += used;
        } else {
            bytes += source[pos];
            ++pos;
        }
    }
    // A NUL would end the path early for the file functions, which would then open another
    // file than the one named: refused.
    if (bytes.find('\0') != std::string::npos) return -1;
    std::string text = ApiReply::replaceInvalidUtf8(bytes);
    if (text.size() > kMaxPathBytes) return -1;
    result = std::move(text);
    return 0;
}

std::string& PathText::replaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty()) return text;
    if (replacement.find(pattern) != std::string::npos) {
        for (size_t at = text.find(pattern); at != std::string::npos;
             at = text.find(pattern, at + replacement.size())) {
            text.replace(at, pattern.size(), replacement);
        }
        return text;
    }
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) {
        text.replace(at, pattern.size(), replacement);
    }
    return text;
}
