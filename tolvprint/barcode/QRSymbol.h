#pragma once
#include <cstdint>

#include "BarcodePool.h"
#include "BarcodeSettings.h"
#include "QRMatrix.h"

namespace tolv::barcode {

// A QR Code symbol: one arena block, the module matrix in place at its end.
struct QRSymbol {
    static constexpr uint8_t kKind = 3;

    PoolHeader header;                // tag = kind: 3 when complete
    const BarcodeSettings* settings;
    int16_t originX;
    int16_t originY;
    uint16_t width;       // on entry the size limit in dots (0 = none), on return the symbol width
    uint16_t height;
    uint8_t moduleSize;   // dots per module
    uint8_t version;      // requested on entry (0 = automatic), used on return
    uint8_t mode;         // minimum on entry (0 numeric, 1 alphanumeric, 2 byte), used on return
    uint8_t eccLevel;     // requested on entry (0 L, 1 M, 2 Q, 3 H), used on return
    uint8_t reserved[4];

    // Starts a fresh arena and allocates a QR symbol as its first block.
    static QRSymbol* create(const BarcodeSettings* settings, uint16_t sizeLimit, int version, int minMode, int level);

    uint8_t kind() const { return header.tag; }
    QRMatrix* matrix() { return reinterpret_cast<QRMatrix*>(this + 1); }
};

}  // namespace tolv::barcode
