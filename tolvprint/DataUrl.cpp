/*
 * Converts between bytes and base64 text, with one alphabet string serving both directions. The
 * decoding table is computed from that string at compile time, so the two directions agree.
 * bytesOrBase64 lets a caller take either form: raw bytes pass through, while text goes to
 * decodeDataUrlBase64 and comes back as bytes with a positive length.
 */
#include "DataUrl.h"

#include <array>
#include <cstdint>

namespace tolv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

}  // namespace

bool DataUrl::decodeDataUrlBase64(const char* text, std::vector<uint8_t>& out) {
    out.clear();
    if (!text) return false;
    const char* start = text;
    for (int i = 0; i < 128 && text[i]; ++i) {
        if (text[i] == ',' || text[i] == ';') start = text + i + 1;
    }
    uint32_t bits = 0;
    int count = 0;
    for (const char* p = start; *p; ++p) {
        // The cast keeps the index within 0 to 255 even where char is signed.
        const int8_t v = kTable[static_cast<uint8_t>(*p)];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    // Three characters carry 18 bits, of which the lowest two are padding: "QUI" has the values
    // 16, 20 and 8, so bits is 66824 and the shifts give 0x41 and 0x42.
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

bool DataUrl::bytesOrBase64(const void*& data, int& length, std::vector<uint8_t>& decoded) {
    if (length > 0) return data != nullptr;
    if (!decodeDataUrlBase64(static_cast<const char*>(data), decoded) || decoded.empty() ||
        decoded.size() > static_cast<size_t>(INT32_MAX))
        return false;
    // data now points into decoded, so the caller must keep that vector alive and unchanged for as
    // long as it reads data.
    data = decoded.data();
    length = static_cast<int>(decoded.size());
    return true;
}

std::string DataUrl::base64Encode(const uint8_t* data, size_t length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    // The missing low bytes count as zero: a lone 0x41 makes v 0x410000, which is written as
    // "QQ==".
    if (i < length) {
        const bool two = i + 1 < length;
        const uint32_t v = (uint32_t{data[i]} << 16) | (two ? uint32_t{data[i + 1]} << 8 : 0u);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(two ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

}  // namespace tolv
