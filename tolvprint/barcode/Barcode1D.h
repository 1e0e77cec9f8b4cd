#pragma once
#include <cstdint>

#include "BarcodeSymbol.h"
#include "BitCanvas.h"

namespace tolv::barcode {

// The one-dimensional dispatcher, its plain text layout and its renderer.
class Barcode1D {
public:
    static constexpr int kMaxData = 100;

    // Encodes data as the symbology of typeCode (falling back to Code 128 on invalid data);
    // 0, 2 (data longer than 100 bytes) or 4 (arena exhausted).
    static int encodeBarcode1D(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length,
                               int quarterTurns);
    // Renders the bars (never the text) into the canvas; 0, or 1 when an EAN/UPC add-on does not fit.
    static int renderBarcodeSymbol(BarcodeSymbol* symbol, BitCanvas* canvas);

    static void layoutBarcodeText(BarcodeSymbol* symbol);
    static bool usesEanLayout(const BarcodeSymbol* symbol);
    // Paints row bits [from, from + n) as a block of h rows at logical (unrotated) position (lx, ly).
    static void paintLogicalBlock(BarcodeSymbol* symbol, BitCanvas* canvas, int lx, int ly, int h, uint32_t from,
                                  uint32_t n);

private:
    static int renderBarcodeRows(BarcodeSymbol* symbol, BitCanvas* canvas);
};

}  // namespace tolv::barcode
