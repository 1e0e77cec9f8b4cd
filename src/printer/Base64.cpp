#include "src/printer/Base64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineChars = 76;
}  // namespace

std::string encodeBase64(const unsigned char* data, int length) {
    std::string out;
    if (!data || length <= 0) return out;
    out.reserve(static_cast<size_t>(length) / 3 * 4 * 78 / 76 + 8);
    int i = 0;
    int column = 0;
    for (; i + 2 < length; i += 3) {
        const unsigned b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
        out += kAlphabet[b0 >> 2];
        out += kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out += kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out += kAlphabet[b2 & 63];
        column += 4;
        if (column == kLineChars) {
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
