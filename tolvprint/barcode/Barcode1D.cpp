/*
 * Turns data into a finished one-dimensional symbol and later paints its bars on a canvas.
 * Encoding picks a symbology row, retries as Code 128 if that fails, then lays out text, centres,
 * and sets the orientation. Rendering relies on the state this leaves in the symbol: swapped width
 * and height for odd turns, and a reversed bar row for orientations 2 and 3.
 */
#include "Barcode1D.h"

#include <utility>

#include "Code128.h"
#include "EanLayout.h"
#include "SymbologyTable.h"

namespace tolv::barcode {

int Barcode1D::encodeBarcode1D(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length,
                               int quarterTurns) {
    static const uint8_t kEmpty = 0;
    if (data == nullptr) {
        data = &kEmpty;
        length = 0;
    }
    if (length > kMaxData) return 2;
    if (length < 0) length = 0;
    // Width is both input and result, so the request is kept here for the retry and for centring.
    uint16_t requested = symbol->width;
    const Symbology1D& row = SymbologyTable::find(typeCode);
    int rc = row.encode(symbol, row.typeCode == SymbologyTable::kFallbackType ? typeCode : row.typeCode, data, length);
    // Any failure code leads to the retry, unless Code 128 itself was the encoder that failed.
    if (rc != 0 && row.typeCode != Code128::kTypeCode) {
        symbol->width = requested;
        rc = Code128::encodeCode128(symbol, Code128::kTypeCode, data, length);
    }
    if (rc != 0) return rc;

    const BarcodeSettings* settings = symbol->settings;
    symbol->textOptions = settings->barcodeFlags;
    symbol->textGap = settings->textGap;
    symbol->barHeight = settings->barHeight < 0 ? 0 : settings->barHeight;
    if (usesEanLayout(symbol)) EanLayout::layoutEanText(symbol);
    else layoutBarcodeText(symbol);
    // Must run before the swap below, while width still runs along the bar row. Request 200 with
    // width 150 moves the origin by 25; a symbol wider than the request moves it back.
    if (requested > 0) symbol->originX = static_cast<int16_t>(symbol->originX + (requested - symbol->width) / 2);
    // The mask wraps the sum: 3 turns plus page orientation 2 gives 5, stored as 1.
    symbol->orientation = static_cast<uint8_t>((quarterTurns + settings->pageOrientation) & 3);
    // The declared size follows the orientation actually drawn.
    if (symbol->orientation & 1) std::swap(symbol->width, symbol->height);
    // paintLogicalBlock expects the reversed row for orientations 2 and 3 and mirrors its bit
    // indexes to match.
    if (symbol->orientation >= 2) reverseBitString(symbol->row());
    symbol->header.tag = BarcodeSymbol::kKind;
    return 0;
}

bool Barcode1D::usesEanLayout(const BarcodeSymbol* symbol) {
    return SymbologyTable::find(symbol->typeCode).eanFamily && symbol->textLength > 5;
}

void Barcode1D::layoutBarcodeText(BarcodeSymbol* symbol) {
    symbol->textWidth = 0;
    symbol->textHeight = 0;
    if (symbol->textLength > 0 && symbol->owner != nullptr) {
        int w = symbol->owner->measureTextWidth(symbol->text(), symbol->textLength);
        int h = symbol->owner->measureTextHeight();
        symbol->textWidth = static_cast<uint16_t>(w < 0 ? 0 : w);
        symbol->textHeight = static_cast<uint16_t>(h < 0 ? 0 : h);
    }
    // Without a text height the text is dropped, so it adds neither width nor gap.
    if (symbol->textHeight == 0) {
        symbol->textLength = 0;
        symbol->textWidth = 0;
    }
    // The wider of bars and text wins; renderBarcodeRows then centres the bars. Row 180 under text
    // 200 starts at column 10.
    symbol->width = symbol->rowLength > symbol->textWidth ? symbol->rowLength : symbol->textWidth;
    int height = symbol->barHeight;
    if (symbol->textLength > 0) height += symbol->textHeight + symbol->textGap;
    symbol->height = static_cast<uint16_t>(height);
}

// Undoes the width/height swap to get logical sizes, then maps the block by orientation. Clear
// bits are painted too, so the block overwrites what lay beneath. A range running past the row
// paints nothing.
void Barcode1D::paintLogicalBlock(BarcodeSymbol* symbol, BitCanvas* canvas, int lx, int ly, int h, uint32_t from,
                                  uint32_t n) {
    bool odd = symbol->orientation & 1;
    int logicalW = odd ? symbol->height : symbol->width;
    int logicalH = odd ? symbol->width : symbol->height;
    int ox = symbol->originX;
    int oy = symbol->originY;
    uint32_t r = symbol->rowLength;
    BitString row = symbol->row();
    if (n == 0 || h <= 0 || from + n > r) return;
    switch (symbol->orientation) {
    case 0:
        for (int y = ly; y < ly + h; ++y) canvas->paintBits(oy + y, ox + lx, row, from, n, 1);
        break;
    case 2:  // turned half way; the stored row is reversed
        // With r and logicalW 100, from and lx 10, and n 20, stored bits 70 to 89 land at column
        // 70.
        for (int y = ly; y < ly + h; ++y)
            canvas->paintBits(oy + logicalH - 1 - y, ox + logicalW - lx - static_cast<int>(n), row, r - from - n, n, 1);
        break;
    case 1:  // turned clockwise: the row runs downward, bars on the right
        // Each bit becomes a horizontal run of h dots. With logicalH 50, ly 0 and h 36, the bars
        // fill columns 14 to 49.
        for (uint32_t k = 0; k < n; ++k)
            canvas->paintRun(oy + lx + static_cast<int>(k), ox + logicalH - ly - h, h, row.bit(from + k));
        break;
    default:  // turned counter-clockwise: the row runs upward, bars on the left; the stored row is reversed
        for (uint32_t k = 0; k < n; ++k)
            canvas->paintRun(oy + logicalW - 1 - lx - static_cast<int>(k), ox + ly, h, row.bit(r - 1 - from - k));
        break;
    }
}

int Barcode1D::renderBarcodeRows(BarcodeSymbol* symbol, BitCanvas* canvas) {
    int logicalW = (symbol->orientation & 1) ? symbol->height : symbol->width;
    int lx = (logicalW - symbol->rowLength) / 2;
    paintLogicalBlock(symbol, canvas, lx, 0, symbol->barHeight, 0, symbol->rowLength);
    return 0;
}

int Barcode1D::renderBarcodeSymbol(BarcodeSymbol* symbol, BitCanvas* canvas) {
    if (usesEanLayout(symbol)) return EanLayout::renderEanGuardRows(symbol, canvas);
    return renderBarcodeRows(symbol, canvas);
}

}  // namespace tolv::barcode
