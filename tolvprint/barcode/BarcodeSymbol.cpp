/*
 * Creates the symbol as the first block of a reset arena, so pointers to an earlier symbol become
 * stale. Fields not set here start at zero.
 */
#include "BarcodeSymbol.h"

namespace tolv::barcode {

BarcodeSymbol* BarcodeSymbol::create(const BarcodeSettings* settings, TextMeasurer* owner, uint16_t requestedWidth) {
    BarcodePool::poolReset();
    auto* symbol = static_cast<BarcodeSymbol*>(BarcodePool::poolAlloc(sizeof(BarcodeSymbol), 0));
    if (symbol == nullptr) return nullptr;
    symbol->settings = settings;
    symbol->owner = owner;
    symbol->width = requestedWidth;
    return symbol;
}

}  // namespace tolv::barcode
