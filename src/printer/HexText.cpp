/*
 * Converts between bytes and hex text. Two decoders differ on bad digits: one takes each digit by
 * itself and counts a bad one as 0, the other reads pairs through strtoll. The firmware version
 * parser checks its text first and then uses the pair decoder.
 */
#include "src/printer/HexText.h"

#include <cstdlib>

#include "src/printer/cPrinter.h"

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One digit pair as strtoll reads it in base 16: blanks skipped, stops at the first non-digit.
uint8_t pairValue(const char* pair) {
    // The closing zero keeps strtoll from running on into the next pair.
    char text[3] = {pair[0], pair[1], 0};
    return static_cast<uint8_t>(std::strtoll(text, nullptr, 16));
}

}  // namespace

std::string toHexString(const uint8_t* bytes, size_t size, const std::string& separator) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * (2 + separator.size()));
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
        out += separator;
    }
    return out;
}

std::string toHexString(const std::string& bytes, const std::string& separator) {
    // The unsigned view matters: a negative char shifted right would index before the digit table.
    return toHexString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), separator);
}

void hexToBytes(const char* hex, uint8_t* out, int len) {
    // An odd last digit is left out.
    for (int i = 0; i + 1 < len; i += 2) {
        // "1G" gives 0x10 here, while pairValue stops at the G and gives 0x01.
        int hi = digitValue(hex[i]), lo = digitValue(hex[i + 1]);
        out[i / 2] = static_cast<uint8_t>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
    }
}

void hexStringToBytes(const std::string& hex, uint8_t* out) {
    // "ABC" becomes "0ABC" and gives 0A BC.
    const std::string text = hex.size() % 2 ? "0" + hex : hex;
    for (size_t i = 0; i < text.size(); i += 2) out[i / 2] = pairValue(&text[i]);
}

std::vector<uint8_t> hexStringToBytes(const std::string& hex) {
    std::vector<uint8_t> out((hex.size() + 1) / 2);
    hexStringToBytes(hex, out.data());
    return out;
}

bool isHexString(const char* text) {
    for (; text && *text; ++text) {
        if (digitValue(*text) < 0) return false;
    }
    return true;
}

bool firmwareVersionField(const std::string& version, uint8_t out[2]) {
    std::string digits = version;
    size_t dot = digits.find('.');
    if (dot != std::string::npos) digits.erase(dot, 1);
    // The length limit also keeps 4 - digits.size() below from wrapping. A second '.' fails the
    // digit test, but the letters A to F pass.
    if (dot == std::string::npos || digits.empty() || digits.size() > 4 || !isHexString(digits.c_str())) {
        cPrinter::setPrintLastError(false, 2, "Error hardware version format!");
        return false;
    }
    digits.insert(0, 4 - digits.size(), '0');
    hexStringToBytes(digits, out);
    return true;
}
