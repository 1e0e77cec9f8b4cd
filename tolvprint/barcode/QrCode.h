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
};

}  // namespace tolv::barcode
