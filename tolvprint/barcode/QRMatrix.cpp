/*
 * Draws the fixed patterns and format word of a QR symbol into packed rows that follow the header
 * in memory, and rotates the result. init must run first, as it sets the dimensions that the other
 * methods rely on. The same drawing code yields either the patterns or, with fill set, a mask of
 * the modules they occupy.
 */
#include "QRMatrix.h"

#include <cstring>

#include "BitTables.h"
#include "QrTables.h"

namespace tolv::barcode {

void QRMatrix::init(int modules, bool fillFlag) {
    size = static_cast<uint16_t>(modules);
    rowBytes = static_cast<uint16_t>((modules + 7) / 8);
    fill = fillFlag ? 1 : 0;
    std::memset(rows(), 0, static_cast<size_t>(rowBytes) * size);
}

void QRMatrix::drawFinder(int cx, int cy) {
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            int x = cx + dx;
            int y = cy + dy;
            if (x < 0 || y < 0 || x >= size || y >= size) continue;
            int d = dx < 0 ? -dx : dx;
            int e = dy < 0 ? -dy : dy;
            int dist = d > e ? d : e;
            // Distance 4 is the light separator, clipped at the symbol's edge; 2 is the light
            // ring, and 0, 1 and 3 are dark.
            draw(x, y, dist != 2 && dist != 4);
        }
    }
}

void QRMatrix::drawAlignment(int cx, int cy) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int d = dx < 0 ? -dx : dx;
            int e = dy < 0 ? -dy : dy;
            draw(cx + dx, cy + dy, (d > e ? d : e) != 1);
        }
}

void QRMatrix::qrDrawFunctionPatterns(int version) {
    int n = size;
    // Timing lines run the full length first, and the finders then overwrite their ends.
    for (int i = 0; i < n; ++i) {
        draw(6, i, i % 2 == 0);
        draw(i, 6, i % 2 == 0);
    }
    drawFinder(3, 3);
    drawFinder(n - 4, 3);
    drawFinder(3, n - 4);
    uint8_t pos[7];
    int count = QrTables::alignmentPositions(version, pos);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            // These three centres would fall on the finders.
            bool corner = (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!corner) drawAlignment(pos[i], pos[j]);
        }
    // Format areas, light until the format word is written; the dark module.
    for (int i = 0; i <= 8; ++i) {
        if (i != 6) {
            draw(8, i, false);
            draw(i, 8, false);
        }
    }
    for (int i = 0; i < 8; ++i) draw(n - 1 - i, 8, false);
    for (int i = 0; i < 7; ++i) draw(8, n - 1 - i, false);
    draw(8, n - 8, true);
    if (version >= 7) {
        uint32_t bits = QrTables::versionBits(version);
        for (int i = 0; i < 18; ++i) {
            bool bit = (bits >> i) & 1;
            // Bit 4 lands at (n - 10, 1) and mirrored at (1, n - 10).
            int a = n - 11 + i % 3;
            int b = i / 3;
            draw(a, b, bit);
            draw(b, a, bit);
        }
    }
}

// Uses set rather than draw, so it ignores the fill flag and belongs on the symbol, not the mask.
// The count is doubled because both copies hold each bit.
int QRMatrix::qrWriteFormatInfo(uint16_t bits) {
    int n = size;
    auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    for (int i = 0; i <= 5; ++i) set(8, i, bit(i));
    set(8, 7, bit(6));
    set(8, 8, bit(7));
    set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i) set(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i) set(n - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i) set(8, n - 15 + i, bit(i));
    set(8, n - 8, true);
    return 2 * BitTables::countSetBits(15, bits);
}

void QRMatrix::qrRotateMatrix(int turns, QRMatrix* scratch) {
    // Negative turns work too: -1 becomes 3.
    turns &= 3;
    if (turns == 0) return;
    int n = size;
    // Only the rows are copied, so scratch must already be initialised to the same size.
    std::memcpy(scratch->rows(), rows(), static_cast<size_t>(rowBytes) * n);
    std::memset(rows(), 0, static_cast<size_t>(rowBytes) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!scratch->get(x, y)) continue;
            // One clockwise turn with n = 21 moves (3, 0) to (20, 3).
            if (turns == 1) set(n - 1 - y, x, true);
            else if (turns == 2) set(n - 1 - x, n - 1 - y, true);
            else set(y, n - 1 - x, true);
        }
}

}  // namespace tolv::barcode
