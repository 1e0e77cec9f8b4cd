/*
 * Turns Base64 text into bytes and bytes into Base64 text. Decoding looks characters up in a table
 * built at compile time, takes clean groups of four in one step and goes character by character
 * around white space, padding and errors. Malformed text ends in an ImageError, never in a partial
 * result. Encoding writes the standard alphabet with padding and no line breaks.
 */
#include "Base64.h"

#include <array>

#include "ImageError.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The markers are negative, so a sign test tells them from the sextet values 0 to 63.
constexpr int8_t kSpace = -2;
constexpr int8_t kPad = -3;
constexpr int8_t kBad = -1;

constexpr std::array<int8_t, 256> makeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = kBad;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    // The URL-safe characters are accepted beside + and /, even mixed in one text.
    t['-'] = 62;
    t['_'] = 63;
    t['='] = kPad;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'}) t[static_cast<uint8_t>(c)] = kSpace;
    return t;
}
constexpr auto kTable = makeTable();

[[noreturn]] void fail(const char* why) {
    throw ImageError(ImageCode::BadPicture, std::string("picture is not valid Base64: ") + why);
}

}  // namespace

std::vector<uint8_t> Base64::decode(std::string_view text) {
    if (text.rfind("data:", 0) == 0) {
        const auto comma = text.find(',');
        if (comma == std::string_view::npos || text.substr(0, comma).find(";base64") == std::string_view::npos)
            fail("a data head without \";base64,\"");
        text.remove_prefix(comma + 1);
    }
    // An upper bound, cut to the real size at the end: 7 characters reserve 6 bytes and give at
    // most 5.
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    size_t w = 0;
    uint32_t bits = 0;
    int count = 0;  // sextets collected in the current quantum
    bool padded = false;
    const size_t n = text.size();
    // Unsigned, so bytes above 127 index the upper half of the table and not below its start.
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < n;) {
        // Whole quanta of four alphabet characters, the bulk of any picture, in one step.
        if (count == 0 && !padded && i + 4 <= n) {
            const int a = kTable[t[i]], b = kTable[t[i + 1]], c = kTable[t[i + 2]], d = kTable[t[i + 3]];
            // One negative value makes the whole OR negative, so a single test covers all four
            // characters.
            if ((a | b | c | d) >= 0) {
                const uint32_t v = static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d);
                out[w] = static_cast<uint8_t>(v >> 16);
                out[w + 1] = static_cast<uint8_t>(v >> 8);
                out[w + 2] = static_cast<uint8_t>(v);
                w += 3;
                i += 4;
                continue;
            }
        }
        const int8_t v = kTable[t[i++]];
        if (v == kSpace) continue;
        if (v == kBad) fail("a character outside the alphabet");
        if (v == kPad) {
            // Padding may only follow two or three sextets of a group. It may also be missing:
            // "TQ" and "TQ==" both decode to the byte 77.
            if (count < 2) fail("padding in the wrong place");
            padded = true;
            continue;
        }
        if (padded) fail("data after the padding");
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out[w++] = static_cast<uint8_t>(bits >> 16);
            out[w++] = static_cast<uint8_t>(bits >> 8);
            out[w++] = static_cast<uint8_t>(bits);
            bits = 0;
            count = 0;
        }
    }
    // One sextet is 6 bits, too few for a byte.
    if (count == 1) fail("a dangling last character");
    // 12 bits hold one byte; the low 4 are dropped.
    if (count == 2) out[w++] = static_cast<uint8_t>(bits >> 4);
    if (count == 3) {
        // 18 bits hold two bytes; the low 2 are dropped.
        out[w++] = static_cast<uint8_t>(bits >> 10);
        out[w++] = static_cast<uint8_t>(bits >> 2);
    }
    out.resize(w);
    return out;
}

std::string Base64::encode(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    if (i < size) {
        // One byte left gives two characters and "==", two bytes give three and "=".
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < size) v |= uint32_t{data[i + 1]} << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}
