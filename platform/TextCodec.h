#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Text conversions at the edges: URL-style percent escapes, UTF-8 checks, and the GBK code page
// in which the printers' Chinese texts are kept.
class TextCodec {
public:
    // The value of one hexadecimal digit (either case), -1 for any other character.
    static int hexDigitValue(char c);
    // The first count characters of text, read as digit pairs (either case), into count / 2 bytes
    // at out; with an odd count the last digit is checked but not stored. False as soon as one of
    // them is not a hex digit (out is then partly written). text must hold count characters.
    static bool hexToBytes(const char* text, size_t count, unsigned char* out);
    // "%41%e4" -> bytes 0x41 0xE4; a '%' not followed by two hex digits is kept as it is.
    static std::string percentDecode(const std::string& text);
    static bool isValidUtf8(const std::string& text);
    // Every byte that does not start a valid UTF-8 sequence becomes U+FFFD.
    static std::string replaceInvalidUtf8(const std::string& text);
    // UTF-16 little-endian bytes of a UTF-8 text (invalid sequences as U+FFFD).
    static std::string utf8ToUtf16Le(const std::string& text);
    // Nullopt when the input is not valid in the source encoding.
    static std::optional<std::string> gbkToUtf8(const std::string& gbk);
    static std::optional<std::string> utf8ToGbk(const std::string& utf8);
};

}  // namespace platform
