/*
 * Supplies the per-version and per-level numbers that sizing, block splitting and drawing rely on,
 * from small tables and closed formulas. Versions run from 1 to 40 and levels from 0 to 3, and
 * neither is checked here, so callers must pass values in range.
 */
#include "QrTables.h"

namespace tolv::barcode {

namespace {
// Indexed by level, then version; column 0 is a filler so that versions index directly.
const int8_t kEccPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
const int8_t kBlocks[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};
const char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
}  // namespace

int QrTables::rawDataModules(int v) {
    // Counts the modules left for codewords once function patterns are taken out. Version 7: 1744
    // - 140 for alignment and timing - 36 for version information = 1568, or 196 codewords.
    int result = (16 * v + 128) * v + 64;
    if (v >= 2) {
        int align = v / 7 + 2;
        result -= (25 * align - 10) * align - 55;
        if (v >= 7) result -= 36;
    }
    return result;
}

int QrTables::totalCodewords(int v) { return rawDataModules(v) / 8; }
// Modules too few for another codeword: version 2 has 359, which is 44 codewords and 7 left over.
int QrTables::remainderBits(int v) { return rawDataModules(v) % 8; }
int QrTables::eccPerBlock(int v, int level) { return kEccPerBlock[level][v]; }
int QrTables::blocks(int v, int level) { return kBlocks[level][v]; }

int QrTables::countBits(int mode, int v) {
    static const uint8_t kBits[3][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
    int range = v <= 9 ? 0 : v <= 26 ? 1 : 2;
    return kBits[mode][range];
}

int QrTables::alignmentPositions(int v, uint8_t out[7]) {
    if (v == 1) return 0;
    int count = v / 7 + 2;
    int size = width(v);
    // The spacing is rounded to an even number, with version 32 as the exception, where the
    // formula would give 28. Version 7 gets step 16 and centres 6, 22 and 38, filled in from the
    // far edge.
    int step = v == 32 ? 26 : (v * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    out[0] = 6;
    for (int i = count - 1, pos = size - 7; i >= 1; --i, pos -= step) out[i] = static_cast<uint8_t>(pos);
    return count;
}

uint16_t QrTables::formatBits(int level, int mask) {
    static const uint8_t kLevelBits[4] = {1, 0, 3, 2};
    uint32_t data = static_cast<uint32_t>(kLevelBits[level] << 3 | mask);
    uint32_t rem = data;
    // Long division leaves a 10-bit BCH remainder. Level 0 with mask 0 gives data 8, remainder
    // 0x3D6 and, after the final XOR, 0x77C4; without that XOR, level 1 with mask 0 would be all
    // zeros.
    for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    return static_cast<uint16_t>(((data << 10) | rem) ^ 0x5412);
}

uint32_t QrTables::versionBits(int v) {
    uint32_t rem = static_cast<uint32_t>(v);
    // The same division with a 12-bit remainder: version 7 yields 0x07C94.
    for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    return static_cast<uint32_t>(v) << 12 | rem;
}

int QrTables::alphanumericValue(uint8_t c) {
    // The position in the string is the encoded value, so its order must not change. A zero byte
    // ends the loop unmatched and returns -1, as lower-case letters do.
    for (int i = 0; kAlphanumeric[i]; ++i)
        if (static_cast<uint8_t>(kAlphanumeric[i]) == c) return i;
    return -1;
}

}  // namespace tolv::barcode
