#pragma once
#include <cstdint>

#include "BitCanvas.h"
#include "QRSymbol.h"

namespace tolv::barcode {

// QR Code model 2 encoder (one segment, versions 1..40, levels L M Q H) and renderer.
class QrCode {
public:
    // 0; 2 no version holds the data within the limit at any level; 3 the version is wider than
    // the limit; 4 arena exhausted or placement incomplete.
    static int encodeQRCode(QRSymbol* symbol, const uint8_t* data, int length, int quarterTurns, int reserved1,
                            int reserved2);
    // 0, or 6 when the symbol lies entirely outside the canvas horizontally.
    static int renderQRCode(QRSymbol* symbol, BitCanvas* canvas);

    // Places the interleaved codewords into the free modules (function modules set in the matrix);
    // false when the modules run out.
    static bool qrPlaceCodewords(QRMatrix* matrix, const uint8_t* codewords, int count);

private:
    // Where the placement order stands: the right column of the current two-module column, the
    // step along it (upward or downward by the column) and the module of the pair (0 right, 1 left).
    struct ModuleWalk {
        int right;
        int step = 0;
        int module = 0;
    };
    // The next free module in placement order: two-module columns from the right, upward first,
    // skipping the vertical timing column and every module set in the function mask.
    static bool qrNextModule(const QRMatrix* matrix, ModuleWalk& walk, int& x, int& y);
};

}  // namespace tolv::barcode
