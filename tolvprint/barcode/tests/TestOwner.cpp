/*
 * Takes one text through encoding and rendering as a caller of the engine would, and gathers what
 * each stage produced so tests can check them separately.
 */
#include "TestOwner.h"

#include "Barcode1D.h"

namespace tolv::barcode::test {

Rendered1D render1D(TestOwner& owner, int typeCode, const std::string& data, int quarterTurns,
                    uint16_t requestedWidth) {
    Rendered1D out;
    BarcodeSymbol* symbol = BarcodeSymbol::create(&owner.settings, &owner, requestedWidth);
    out.encodeResult = Barcode1D::encodeBarcode1D(symbol, typeCode, reinterpret_cast<const uint8_t*>(data.data()),
                                                  static_cast<int>(data.size()), quarterTurns);
    // A refused encode leaves renderResult at -1 and the other fields empty.
    if (out.encodeResult != 0) return out;
    // Copied before the origin is set below, so fields shows the symbol as encoding left it.
    out.fields = *symbol;
    BitString row = symbol->row();
    for (uint32_t i = 0; i < row.count; ++i) out.rowBits.push_back(row.bit(i));
    out.text.assign(symbol->text(), symbol->textLength);
    if (symbol->addOnLength) out.addOnText.assign(symbol->addOnText(), symbol->addOnLength);
    out.width = symbol->width;
    out.height = symbol->height;
    out.stride = BitCanvas::strideFor(out.width);
    out.canvas.assign(static_cast<size_t>(out.stride) * out.height, 0);
    BitCanvas canvas(out.canvas.data(), static_cast<uint16_t>(out.width), static_cast<uint16_t>(out.height),
                     static_cast<uint16_t>(out.stride));
    // The canvas is exactly as large as the symbol, so drawing has to start at its corner to fit.
    symbol->originX = 0;
    symbol->originY = 0;
    out.renderResult = Barcode1D::renderBarcodeSymbol(symbol, &canvas);
    return out;
}

}  // namespace tolv::barcode::test
