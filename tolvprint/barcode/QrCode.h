#pragma once
#include <cstdint>

#include "BitCanvas.h"
#include "QrSymbol.h"

namespace tolv::barcode {

// QR Code model 2 encoder (one segment, versions 1..40, levels L M Q H) and renderer.
class QrCode {
public:
    // 0; 2 no version holds the data within the limit at any level; 3 the version is wider than
    // the limit; 4 arena exhausted or placement incomplete.
    static int encodeQRCode(QrSymbol* symbol, const uint8_t* data, int length, int quarterTurns, int reserved1,
                            int reserved2);
    // 0, or 6 when the symbol lies entirely outside the canvas horizontally.
    static int renderQRCode(QrSymbol* symbol, BitCanvas* canvas);

    // Places the interleaved codewords into the free modules (function modules set in the matrix).
    static bool qrPlaceCodewords(QrMatrix* matrix, const uint8_t* codewords, int count);
};

}  // namespace tolv::barcode
