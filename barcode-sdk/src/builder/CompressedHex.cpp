// The compressed hexadecimal text of a raster for the GvrZ graphic commands: runs of one digit
// become repeat letters, a row equal to the one before becomes ":", a zero tail of a row ",".
#include <cstring>

#include "valdric/CommandMethord.h"

namespace {
const char kHex[] = "0123456789ABCDEF";

char digitAt(const unsigned char* row, unsigned int index) {
    const unsigned char byte = row[index / 2];
    return kHex[index % 2 == 0 ? byte >> 4 : byte & 0x0F];
}
}  // namespace

int CommandMethord::appendRepeatCount(char digit, unsigned int run, std::string& out) {
    if (run > 1) {
        out.append(run / 400, 'z');
        if (unsigned int twenties = (run % 400) / 20) out += static_cast<char>(102 + twenties);
        if (unsigned int ones = run % 20) out += static_cast<char>(70 + ones);
    }
    out += digit;
    return 0;
}

int CommandMethord::encodeCompressedHex(const unsigned char* raster, unsigned int total, unsigned int bytesPerRow,
                                        std::string& out) {
    if (!raster || total == 0 || bytesPerRow == 0) return 3;
    const unsigned int rows = total / bytesPerRow;
    const unsigned int digits = bytesPerRow * 2;
    for (unsigned int r = 0; r < rows; ++r) {
        const unsigned char* row = raster + size_t(r) * bytesPerRow;
        if (r > 0 && std::memcmp(row, row - bytesPerRow, bytesPerRow) == 0) {
            out += ':';
            continue;
        }
        // Where the zero tail starts: bytes [zeroFrom, bytesPerRow) are all zero.
        unsigned int zeroFrom = bytesPerRow;
        while (zeroFrom > 0 && row[zeroFrom - 1] == 0) --zeroFrom;
        char pending = digitAt(row, 0);
        unsigned int run = 1;
        bool comma = false;
        for (unsigned int i = 1; i < digits; ++i) {
            // A tail of two or more zero bytes from here on is written as ",". A one-byte row
            // has no such tail and follows the general rule.
            if (i % 2 == 0 && zeroFrom <= i / 2 && bytesPerRow - i / 2 >= 2) {
                if (pending != '0') appendRepeatCount(pending, run, out);
                out += ',';
                comma = true;
                break;
            }
            const char d = digitAt(row, i);
            if (d == pending) {
                ++run;
            } else {
                appendRepeatCount(pending, run, out);
                pending = d;
                run = 1;
            }
        }
        if (comma) {
            out += "\r\n";
            continue;
        }
        appendRepeatCount(pending, run, out);
        out += "\r\n";
    }
    return 0;
}
