#pragma once
#include <cstdint>

#include "BitCursor.h"

namespace tolv::barcode {

// One-segment QR bit stream: mode detection, exact version choice and the padded data codewords.
class QrBitStream {
public:
    // 0 numeric, 1 alphanumeric, 2 byte.
    static int qrDetectMode(const uint8_t* data, int length);
    // Exact bits of the segment (mode indicator, count, data) at a version.
    static uint32_t segmentBits(int mode, int length, int version);
    // Smallest version (1..40) whose capacity at level holds the data and whose width fits the
    // limit in modules (0 = none); lowers *level down to L when nothing fits; 0 when nothing fits at L.
    // A larger requested version that fits the limit is used instead.
    static int qrChooseVersion(int limit, int length, int requested, int mode, int* level);
    // Writes the data codewords (capacity bytes) of the segment at version/level; false when it does not fit.
    static bool qrEncodeBitStream(const uint8_t* data, int length, int mode, int version, int level, uint8_t* out);

    // The data of the segment: 10 bits per three digits (7 or 4 for the rest); 11 bits per pair
    // of alphanumeric characters (6 for a last one).
    static void qrEncodeNumeric(BitCursor& c, const uint8_t* data, int length);
    static void qrEncodeAlphanumeric(BitCursor& c, const uint8_t* data, int length);
    // Terminator and byte alignment when 5 or more bits are free, then the pad bytes 0xEC, 0x11,
    // ... up to the capacity; fewer free bits are filled with zeros.
    static void qrAppendPadding(BitCursor& c, uint8_t* out, uint32_t capacity);
};

}  // namespace tolv::barcode
