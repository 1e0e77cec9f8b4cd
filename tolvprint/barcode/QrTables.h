#pragma once
#include <cstdint>

namespace tolv::barcode {

// The ISO/IEC 18004 tables of QR Code model 2 (versions 1..40, levels 0 L, 1 M, 2 Q, 3 H).
class QrTables {
public:
    static int width(int version) { return 17 + 4 * version; }
    static int totalCodewords(int version);
    static int remainderBits(int version);
    static int eccPerBlock(int version, int level);
    static int blocks(int version, int level);
    static int dataCodewords(int version, int level) {
        return totalCodewords(version) - eccPerBlock(version, level) * blocks(version, level);
    }
    // Character-count bits for mode 0 numeric, 1 alphanumeric, 2 byte.
    static int countBits(int mode, int version);
    // Alignment-pattern centre positions; returns their count (0 for version 1).
    static int alignmentPositions(int version, uint8_t out[7]);
    // 15-bit format word for (level, mask), masked with 0x5412.
    static uint16_t formatBits(int level, int mask);
    // 18-bit version word (versions 7..40).
    static uint32_t versionBits(int version);
    // Alphanumeric value of a byte, -1 when it is not in the set.
    static int alphanumericValue(uint8_t c);

private:
    static int rawDataModules(int version);
};

}  // namespace tolv::barcode
