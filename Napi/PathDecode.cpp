/*
 * Decodes percent escapes in a single pass, then repairs the bytes as UTF-8.
 */
#include "Napi/PathDecode.h"

#include "platform/TextCodec.h"

std::optional<std::string> percentDecodeToOem(const std::string& text) {
    using platform::TextCodec;
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        // Input is left over here, so a full buffer means the path does not fit.
        if (bytes.size() == kMaxDecodedPathBytes) return std::nullopt;
        if (text[i] == '%' && i + 1 < text.size() && TextCodec::hexDigitValue(text[i + 1]) >= 0) {
            int value = TextCodec::hexDigitValue(text[i + 1]);
            i += 2;
            // "%2F" gives 2 * 16 + 15 = 47, a slash.
            if (i < text.size() && TextCodec::hexDigitValue(text[i]) >= 0) value = value * 16 + TextCodec::hexDigitValue(text[i++]);
            bytes += static_cast<char>(value);
        } else {
            bytes += text[i++];
        }
    }
    return TextCodec::replaceInvalidUtf8(bytes);
}
