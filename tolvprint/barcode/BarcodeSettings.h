#pragma once
#include <cstdint>

namespace tolv::barcode {

// The fields of a job's label settings that the barcode engine reads.
// The drawing library's own settings record hands the engine a pointer to one of these.
// Defaults are those of a fresh job.
struct BarcodeSettings {
    uint16_t pageOrientation = 0;   // low 2 bits: quarter turns added to every 1D and QR symbol
    int32_t barcodeTextHeight = 0;  // dots; what the owner reports as text height (0 = no text)
    uint8_t barcodeFlags = 0x0D;    // bits 0-1 text wanted, bit 2 Code 39 asterisks, bit 3 EAN check digit computed
    uint8_t barcodeOption = 0x24;   // high nibble narrow/module dots, low nibble wide dots
    uint8_t textGap = 2;            // dots between bars and text
    int16_t barHeight = 36;         // dots
    uint16_t qrModuleSize = 2;      // dots per QR module when no size limit is given
    int16_t qrMask = -1;            // 0..7 forces a QR mask, anything else chooses

    bool textWanted() const { return (barcodeFlags & 0x03) != 0; }
    bool code39Asterisks() const { return (barcodeFlags & 0x04) != 0; }
    bool eanCheckAlways() const { return (barcodeFlags & 0x08) != 0; }
    int narrowWidth() const { return barcodeOption >> 4; }
    int wideWidth() const { return barcodeOption & 0x0F; }
};

}  // namespace tolv::barcode
