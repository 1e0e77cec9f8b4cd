/*
 * Converts segments of bytes into codewords, with a mode latch ahead of each one except a leading
 * text segment. Text packs two values of 0 to 29 into a codeword and tracks a sub-mode, bytes go
 * from base 256 to base 900 in groups of six, and digits are converted as one large decimal number
 * per group. All output goes through one bounds check, and on failure the codewords already
 * appended stay in place.
 */
#include "Pdf417Compaction.h"

#include <cstring>

namespace tolv::barcode {

namespace {
// The position of a character in a set is its encoded value, so neither set may be reordered.
const char kMixedSet[] = "0123456789&\r\t,:#-.$/+%*=^";
const char kPunctSet[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

int indexIn(const char* set, uint8_t b) {
    // strchr would match the terminating zero of the set and so report a value for byte 0.
    if (b == 0) return -1;
    const char* p = std::strchr(set, b);
    return p ? static_cast<int>(p - set) : -1;
}

bool push(uint16_t* codewords, int* count, int value) {
    if (*count >= Pdf417Compaction::kMaxCodewords) return false;
    codewords[(*count)++] = static_cast<uint16_t>(value);
    return true;
}
}  // namespace

int Pdf417Compaction::pdf417TextValue(uint8_t b, int subMode) {
    switch (subMode) {
    case kUpper: return b >= 'A' && b <= 'Z' ? b - 'A' : b == ' ' ? 26 : -1;
    case kLower: return b >= 'a' && b <= 'z' ? b - 'a' : b == ' ' ? 26 : -1;
    case kMixed: return b == ' ' ? 26 : indexIn(kMixedSet, b);
    default: return indexIn(kPunctSet, b);
    }
}

bool Pdf417Compaction::pdf417TextCompaction(const uint8_t* bytes, int length, uint16_t* codewords, int* count) {
    std::vector<uint8_t> values;
    values.reserve(static_cast<size_t>(length) * 2 + 2);
    auto flush = [&]() {
        // Values go in pairs, 30 * first + second, so an odd count is filled up with 29, which
        // adds no character.
        if (values.size() % 2) values.push_back(29);
        for (size_t i = 0; i < values.size(); i += 2)
            if (!push(codewords, count, 30 * values[i] + values[i + 1])) return false;
        values.clear();
        return true;
    };
    auto punctOnly = [](uint8_t b) { return pdf417TextValue(b, kPunct) >= 0; };
    int sub = kUpper;
    for (int i = 0; i < length;) {
        uint8_t b = bytes[i];
        bool nextTwoPunct = i + 2 < length && punctOnly(bytes[i + 1]) && punctOnly(bytes[i + 2]);
        int v = pdf417TextValue(b, sub);
        if (v >= 0) {
            values.push_back(static_cast<uint8_t>(v));
            ++i;
            continue;
        }
        // A byte of punctuation only: a latch to punctuation (through mixed when not there yet)
        // when the next two bytes are punctuation too, else a shift for this byte alone (true).
        auto shiftToPunctuation = [&]() {
            if (nextTwoPunct) {
                // 28 reaches mixed from upper or lower, and 25 goes on from mixed to punctuation.
                if (sub != kMixed) values.push_back(28);
                values.push_back(25);
                sub = kPunct;
                return false;
            }
            values.push_back(29);
            values.push_back(static_cast<uint8_t>(pdf417TextValue(b, kPunct)));
            return true;
        };
        bool upper = pdf417TextValue(b, kUpper) >= 0;
        bool lower = pdf417TextValue(b, kLower) >= 0;
        bool mixed = pdf417TextValue(b, kMixed) >= 0;
        bool punct = pdf417TextValue(b, kPunct) >= 0;
        if (!upper && !lower && !mixed && !punct) {  // byte shift 913
            // 913 has to start on a codeword boundary, so pending values are completed first. In
            // punctuation the filler 29 is also the latch to upper, so sub must follow it.
            if (values.size() % 2) {
                values.push_back(29);
                if (sub == kPunct) sub = kUpper;
            }
            if (!flush() || !push(codewords, count, 913) || !push(codewords, count, b)) return false;
            ++i;
            continue;
        }
        if (sub == kPunct) {  // latch to upper, then take the byte again
            values.push_back(29);
            sub = kUpper;
            continue;
        }
        if (sub == kUpper || sub == kLower) {
            if (sub == kUpper && lower) {
                values.push_back(27);
                sub = kLower;
            } else if (sub == kLower && upper) {
                // Latching costs two values and a shift one per byte, so the latch is taken when
                // three bytes in a row belong to upper. From the start, aBc gives 27 0 27 1 2 and
                // filler 29, or codewords 810, 811 and 89.
                if (i + 2 < length && pdf417TextValue(bytes[i + 1], kUpper) >= 0 &&
                    pdf417TextValue(bytes[i + 2], kUpper) >= 0) {
                    values.push_back(28);
                    values.push_back(28);
                    sub = kUpper;
                } else {
                    values.push_back(27);  // shift to upper for one byte
                    values.push_back(static_cast<uint8_t>(pdf417TextValue(b, kUpper)));
                    ++i;
                    continue;
                }
            } else if (mixed) {
                values.push_back(28);
                sub = kMixed;
            } else if (shiftToPunctuation()) {
                ++i;
                continue;
            }
        } else {  // mixed
            if (lower) {
                values.push_back(27);
                sub = kLower;
            } else if (upper) {
                values.push_back(28);
                sub = kUpper;
            } else if (shiftToPunctuation()) {
                ++i;
                continue;
            }
        }
        // Each path to here has switched sub to a mode that contains b, so the value is not -1.
        values.push_back(static_cast<uint8_t>(pdf417TextValue(b, sub)));
        ++i;
    }
    return flush();
}

bool Pdf417Compaction::pdf417ByteCompaction(const uint8_t* bytes, int length, uint16_t* codewords, int* count) {
    int i = 0;
    for (; i + 6 <= length; i += 6) {
        // Six bytes are below 900^5 and fit five codewords: bytes 1 to 6 give 1, 620, 89, 74, 846.
        // Remainders come out lowest first, so group is filled from the end.
        uint64_t v = 0;
        for (int k = 0; k < 6; ++k) v = (v << 8) | bytes[i + k];
        uint16_t group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<uint16_t>(v % 900);
            v /= 900;
        }
        for (uint16_t g : group)
            if (!push(codewords, count, g)) return false;
    }
    for (; i < length; ++i)
        if (!push(codewords, count, bytes[i])) return false;
    return true;
}

bool Pdf417Compaction::pdf417NumericCompaction(const uint8_t* digits, int length, uint16_t* codewords, int* count) {
    for (int i = 0; i < length; i += 44) {
        int n = length - i < 44 ? length - i : 44;
        // Decimal number "1" + digits, divided by 900 repeatedly.
        uint8_t dec[45];
        // The leading 1 keeps leading zeros: 0012 becomes 10012, which is 11 * 900 + 112 and
        // yields 11, 112.
        dec[0] = 1;
        for (int k = 0; k < n; ++k) dec[k + 1] = static_cast<uint8_t>(digits[i + k] - '0');
        int decLength = n + 1;
        uint16_t out[16];
        int outCount = 0;
        int first = 0;
        // Long division in place: each pass leaves the quotient in dec and yields the lowest
        // base-900 digit, while first skips the zeros that have formed. A full group of 44 digits
        // gives at most 15 codewords, which fits out.
        while (first < decLength) {
            int rem = 0;
            for (int k = first; k < decLength; ++k) {
                int cur = rem * 10 + dec[k];
                dec[k] = static_cast<uint8_t>(cur / 900);
                rem = cur % 900;
            }
            out[outCount++] = static_cast<uint16_t>(rem);
            while (first < decLength && dec[first] == 0) ++first;
        }
        for (int k = outCount - 1; k >= 0; --k)
            if (!push(codewords, count, out[k])) return false;
    }
    return true;
}

bool Pdf417Compaction::pdf417Assemble(const uint8_t* text, const std::vector<Pdf417Segment>& segments,
                                      uint16_t* codewords, int* count) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const Pdf417Segment& s = segments[i];
        const uint8_t* p = text + s.start;
        bool ok = true;
        if (s.type == 'B') {
            // 924 announces a length divisible by six, 901 one with left-over bytes.
            ok = push(codewords, count, s.length() % 6 == 0 ? 924 : 901) &&
                 pdf417ByteCompaction(p, s.length(), codewords, count);
        } else if (s.type == 'N') {
            ok = push(codewords, count, 902) && pdf417NumericCompaction(p, s.length(), codewords, count);
        } else {
            // Text is the mode in force at the start of a symbol, so a first segment needs no 900.
            // Text compaction restarts in upper for each segment.
            ok = (i == 0 || push(codewords, count, 900)) && pdf417TextCompaction(p, s.length(), codewords, count);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace tolv::barcode
