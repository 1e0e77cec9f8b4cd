/*
 * Restarts the arena before allocating, so a symbol from an earlier create must be finished with;
 * the size, version, mode and level stored here are requests that encoding later overwrites.
 */
#include "QRSymbol.h"

namespace tolv::barcode {

QRSymbol* QRSymbol::create(const BarcodeSettings* settings, uint16_t sizeLimit, int version, int minMode, int level) {
    BarcodePool::poolReset();
    auto* symbol = static_cast<QRSymbol*>(BarcodePool::poolAlloc(sizeof(QRSymbol), 0));
    if (symbol == nullptr) return nullptr;
    symbol->settings = settings;
    symbol->width = sizeLimit;
    symbol->version = static_cast<uint8_t>(version);
    symbol->mode = static_cast<uint8_t>(minMode);
    symbol->eccLevel = static_cast<uint8_t>(level);
    return symbol;
}

}  // namespace tolv::barcode
