#pragma once
#include <cstdint>

#include "QRMatrix.h"

namespace tolv::barcode {

// The eight data masks of ISO/IEC 18004, the penalty score and the mask choice.
class QrMask {
public:
    static bool maskBit(int mask, int x, int y);
    // XORs the mask into every module that is not set in the function mask.
    static void applyMask(QRMatrix* matrix, const QRMatrix* functions, int mask);
    // N1 (runs of 5+), N2 (2x2 blocks), N3 (finder-like patterns) over rows and columns.
    static int qrScorePenalty(const QRMatrix* matrix);
    // Applies the requested mask (0..7) or the lowest-scoring one and writes its format
    // information; returns the mask used.
    static int qrSelectMask(QRMatrix* matrix, const QRMatrix* functions, int request, int level);

private:
    // The scoring works on one byte per module (0 or 1), rows in `modules` and the same matrix
    // turned about its diagonal in `transposed`, so that every pass walks memory in order.
    static int scoreModules(const uint8_t* modules, const uint8_t* transposed, int n);
    static int scoreLine(const uint8_t* line, int n);
    // N3 alone: dark-light-dark-dark-dark-light-dark runs in 1:1:3:1:1 with light beside them.
    static int scoreFinderLike(const uint16_t* runs, int count);
};

}  // namespace tolv::barcode
