/*
 * Writes bits into packed bytes, most significant bit first, leaving neighbouring bits of a shared
 * byte untouched. Each write starts at pos and advances it, so consecutive calls join without
 * gaps. There is no bounds check; the caller must supply enough room.
 */
#include "BitCursor.h"

#include "BitTables.h"

namespace tolv::barcode {

// Splits the value at byte boundaries, high bits first. Five bits 10110 at offset 6 put 10 at the
// end of one byte and 110 at the start of the next. Counts outside 1 to 32 write nothing.
void BitCursor::writeBits(int n, uint32_t value) {
    if (n < 1 || n > 32) return;
    while (n > 0) {
        uint32_t offset = pos & 7;
        int room = 8 - static_cast<int>(offset);
        int take = n < room ? n : room;
        uint32_t chunk = (value >> (n - take)) & BitTables::kLowMask[take];
        int shift = room - take;
        uint8_t mask = static_cast<uint8_t>(BitTables::kLowMask[take] << shift);
        uint8_t& byte = bytes[pos >> 3];
        byte = static_cast<uint8_t>((byte & ~mask) | (chunk << shift));
        pos += static_cast<uint32_t>(take);
        n -= take;
    }
}

void BitCursor::appendBytes(uint32_t n, const uint8_t* src) {
    for (uint32_t i = 0; i < n; ++i) writeBits(8, src[i]);
}

void BitCursor::copyBitsScaled(const BitString& s, uint32_t from, int scale) {
    // The test also keeps the unsigned subtraction from wrapping.
    if (from < s.count) copyBitRange(s, from, s.count - from, scale);
}

void BitCursor::copyBitRange(const BitString& s, uint32_t from, uint32_t n, int scale) {
    if (scale <= 0) return;
    if (scale == 1) {
        // Unscaled: move up to 8 bits at a time.
        while (n > 0) {
            uint32_t srcOff = from & 7;
            // Each chunk stops at a source byte boundary; from 5 with n 6 reads 3 bits, then 3
            // more.
            int take = static_cast<int>(8 - srcOff);
            if (static_cast<uint32_t>(take) > n) take = static_cast<int>(n);
            uint32_t chunk = (s.bytes[from >> 3] >> (8 - srcOff - take)) & BitTables::kLowMask[take];
            writeBits(take, chunk);
            from += static_cast<uint32_t>(take);
            n -= static_cast<uint32_t>(take);
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i) fillRun(static_cast<uint32_t>(scale), s.bit(from + i));
}

void BitCursor::fillRun(uint32_t n, bool ones) {
    // Leading partial byte.
    while (n > 0 && (pos & 7) != 0) {
        uint32_t offset = pos & 7;
        uint32_t take = 8 - offset < n ? 8 - offset : n;
        // At offset 3 with 2 bits to fill, the mask is 00011000.
        uint8_t mask = static_cast<uint8_t>(BitTables::kLowMask[take] << (8 - offset - take));
        uint8_t& byte = bytes[pos >> 3];
        byte = ones ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
        pos += take;
        n -= take;
    }
    while (n >= 8) {
        bytes[pos >> 3] = ones ? 0xFF : 0x00;
        pos += 8;
        n -= 8;
    }
    // The position is byte-aligned here, so the rest fills the byte from its high end.
    if (n > 0) {
        uint8_t mask = BitTables::kHighMask[n];
        uint8_t& byte = bytes[pos >> 3];
        byte = ones ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
        pos += n;
    }
}

}  // namespace tolv::barcode
