/*
 * Turns bytes into Base64 text, three bytes to four characters, through one shared encoder whose
 * line length decides whether CR LF breaks are put in. Null or empty input gives an empty string.
 */
#include "src/printer/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineChars = 76;

// lineChars 0: no line breaks.
std::string encode(const unsigned char* data, size_t length, size_t lineChars) {
    std::string out;
    if (!data || length == 0) return out;
    // 57 bytes make 19 groups, 76 characters, and 78 with their CR LF; the 8 spare cover rounding.
    out.reserve((length + 2) / 3 * 4 * 78 / 76 + 8);
    size_t i = 0;
    size_t column = 0;
    for (; i + 2 < length; i += 3) {
        const unsigned b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out += kAlphabet[b2 & 63];
        column += 4;
        // The column is at least 4 here, so a line length of 0 never matches and no break is
        // written.
        if (column == lineChars) {
            out += "\r\n";
            column = 0;
        }
    }
    if (length - i == 1) {
        const unsigned b0 = data[i];
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[(b0 & 3) << 4];
        out += "==";
    } else if (length - i == 2) {
        const unsigned b0 = data[i], b1 = data[i + 1];
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kAlphabet[(b1 & 15) << 2];
        out += '=';
    }
    return out;
}

}  // namespace

std::string encodeBase64(const unsigned char* data, int length) {
    return length > 0 ? encode(data, static_cast<size_t>(length), kLineChars) : std::string();
}

std::string encodeBase64Line(const unsigned char* data, size_t length) { return encode(data, length, 0); }
