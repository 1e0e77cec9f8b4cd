#pragma once
#include <cstdint>

#include "BarcodePool.h"
#include "BarcodeSettings.h"
#include "BitCursor.h"
#include "TextMeasurer.h"

namespace tolv::barcode {

// A one-dimensional symbol: one arena block that grows while the symbol is built.
// Behind the fixed fields: the main text, a zero byte, the add-on text and a zero byte when
// there is an add-on, then the bar row (one bit per dot, first bit = leftmost dot, set = bar).
struct BarcodeSymbol {
    static constexpr uint8_t kKind = 2;

    PoolHeader header;                // tag = kind: 0 while building, 2 when complete
    const BarcodeSettings* settings;  // read only
    int16_t originX;
    int16_t originY;
    uint16_t width;   // on entry the requested width (0 = none), on return the symbol width
    uint16_t height;
    TextMeasurer* owner;
    uint8_t orientation;  // 0..3 quarter turns
    uint8_t typeCode;     // symbology actually encoded
    uint8_t moduleWidth;  // narrow element or module, dots
    uint8_t wideWidth;    // wide element of two-width codes, 0 for module codes
    uint8_t textOptions;  // copy of barcodeFlags
    uint8_t textGap;
    int16_t barHeight;
    uint16_t textWidth;   // EAN/UPC layouts: width of one digit
    uint16_t textHeight;
    uint8_t textLength;   // 0 when no text is shown
    uint8_t addOnLength;  // 0, 2 or 5
    uint16_t rowLength;   // dots
    uint16_t rowPosition; // byte offset of the row inside the block

    // Starts a fresh arena and allocates a symbol as its first block; null only if the arena is unusable.
    static BarcodeSymbol* create(const BarcodeSettings* settings, TextMeasurer* owner, uint16_t requestedWidth);

    uint8_t kind() const { return header.tag; }
    char* text() { return reinterpret_cast<char*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    const char* addOnText() const { return text() + textLength + 1; }
    uint8_t* rowBytes() { return reinterpret_cast<uint8_t*>(this) + rowPosition; }
    BitString row() { return BitString{rowLength, rowBytes()}; }
    uint32_t textBytes() const { return textLength + 1u + (addOnLength ? addOnLength + 1u : 0u); }
};

}  // namespace tolv::barcode
