#pragma once
#include <optional>
#include <string>

// A percent-encoded path from JavaScript as the image library takes it: "%" with one or two
// hexadecimal digits is the byte they give, anything else (a lone "%" too) is kept. The bytes
// are read as UTF-8 (this platform's code page for paths); invalid sequences become U+FFFD.
// Nothing when the decoded path needs more than kMaxBytes bytes: a cut path would name
// another file.
std::optional<std::string> percentDecodeToOem(const std::string& text);
inline constexpr size_t kMaxDecodedPathBytes = 1023;
