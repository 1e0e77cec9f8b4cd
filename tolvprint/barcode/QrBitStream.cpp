/*
 * Turns input bytes into the padded data codewords of a single segment. The mode is settled first,
 * then version and level, and the encoder takes all three and writes indicator, count, data and
 * padding through one shared cursor. Version choice and encoder both size the segment with
 * segmentBits, so its formula must match what the writers emit.
 */
#include "QrBitStream.h"

#include <cstring>

#include "BitCursor.h"
#include "QrTables.h"

namespace tolv::barcode {

int QrBitStream::qrDetectMode(const uint8_t* data, int length) {
    int mode = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] >= '0' && data[i] <= '9') continue;
        if (QrTables::alphanumericValue(data[i]) >= 0) {
            mode = 1;
            continue;
        }
        // With a single segment, one byte outside the alphanumeric set puts the whole input in
        // byte mode; empty input stays numeric.
        return 2;
    }
    return mode;
}

uint32_t QrBitStream::segmentBits(int mode, int length, int version) {
    uint32_t n = static_cast<uint32_t>(length);
    uint32_t bits = 4 + static_cast<uint32_t>(QrTables::countBits(mode, version));
    // Five digits at version 1 take 4 + 10 + 10 + 7 = 31 bits.
    if (mode == 0) bits += n / 3 * 10 + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    else if (mode == 1) bits += n / 2 * 11 + (n % 2) * 6;
    else bits += n * 8;
    return bits;
}

int QrBitStream::qrChooseVersion(int limit, int length, int requested, int mode, int* level) {
    int candidate = 0;
    for (;;) {
        for (int v = 1; v <= 40; ++v) {
            // Width grows with the version, so no later one can fit either.
            if (limit > 0 && QrTables::width(v) > limit) break;
            if (length >= (1 << QrTables::countBits(mode, v))) continue;  // count field too small
            if (segmentBits(mode, length, v) <= static_cast<uint32_t>(QrTables::dataCodewords(v, *level)) * 8) {
                candidate = v;
                break;
            }
        }
        // The level drops only after every version within the limit has failed, and the caller
        // sees the lowered value through the pointer.
        if (candidate != 0 || *level == 0) break;
        --*level;
    }
    if (candidate == 0) return 0;
    // A request at or below the candidate is ignored, because the candidate is already the
    // smallest version that fits.
    if (requested > candidate && requested <= 40 && (limit <= 0 || QrTables::width(requested) <= limit))
        return requested;
    return candidate;
}

void QrBitStream::qrEncodeNumeric(BitCursor& c, const uint8_t* data, int length) {
    int i = 0;
    for (; i + 2 < length; i += 3)
        c.writeBits(10, static_cast<uint32_t>((data[i] - '0') * 100 + (data[i + 1] - '0') * 10 + (data[i + 2] - '0')));
    if (length - i == 2) c.writeBits(7, static_cast<uint32_t>((data[i] - '0') * 10 + (data[i + 1] - '0')));
    else if (length - i == 1) c.writeBits(4, static_cast<uint32_t>(data[i] - '0'));
}

void QrBitStream::qrEncodeAlphanumeric(BitCursor& c, const uint8_t* data, int length) {
    int i = 0;
    // A pair is a two-digit number in base 45: "AB" gives 10 * 45 + 11 = 461, and the largest, 44
    // * 45 + 44 = 2024, still fits 11 bits.
    for (; i + 1 < length; i += 2)
        c.writeBits(11, static_cast<uint32_t>(QrTables::alphanumericValue(data[i]) * 45 +
                                              QrTables::alphanumericValue(data[i + 1])));
    if (i < length) c.writeBits(6, static_cast<uint32_t>(QrTables::alphanumericValue(data[i])));
}

void QrBitStream::qrAppendPadding(BitCursor& c, uint8_t* out, uint32_t capacity) {
    const uint32_t free = capacity * 8 - c.pos;
    if (free >= 5) {
        // Four terminator bits, then zeros to the next byte boundary: at position 41 this is 4 + 3
        // = 7, ending at 48. The pad loop needs that boundary because it writes whole bytes.
        const uint32_t zeros = 4 + (8 - (c.pos + 4) % 8) % 8;
        c.clearBitRun(zeros);
        for (uint32_t k = c.pos / 8, alt = 0; k < capacity; ++k, alt ^= 1) out[k] = alt ? 0x11 : 0xEC;
    } else {
        c.clearBitRun(free);
    }
}

bool QrBitStream::qrEncodeBitStream(const uint8_t* data, int length, int mode, int version, int level,
                                    uint8_t* out) {
    uint32_t capacity = static_cast<uint32_t>(QrTables::dataCodewords(version, level));
    uint32_t bits = segmentBits(mode, length, version);
    // Both checks come before the first write, so a refused segment leaves the output untouched.
    if (bits > capacity * 8 || length >= (1 << QrTables::countBits(mode, version))) return false;
    std::memset(out, 0, capacity);
    BitCursor c(out, 0);
    static const uint8_t kIndicator[3] = {1, 2, 4};
    c.writeBits(4, kIndicator[mode]);
    c.writeBits(QrTables::countBits(mode, version), static_cast<uint32_t>(length));
    if (mode == 0) qrEncodeNumeric(c, data, length);
    else if (mode == 1) qrEncodeAlphanumeric(c, data, length);
    else c.appendBytes(static_cast<uint32_t>(length), data);
    qrAppendPadding(c, out, capacity);
    return true;
}

}  // namespace tolv::barcode
