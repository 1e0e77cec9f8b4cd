#pragma once
#include <cstdint>

#include "barcode/BarcodeSettings.h"

namespace tolv {

// The settings record of a job: page geometry and the item settings the drawing items read.
// Reset to defaultLabelSettings at every job start.
struct LabelSettings {
    uint16_t pageOrientation = 0;  // quarter turns 0..3 of the page
    uint8_t unit = 0;              // 0 dots, 1 hundredths of a millimetre
    int32_t originX = 0;           // dots added to every mapped x
    int32_t originY = 0;
    int32_t pageWidth = 0;         // dots, device orientation
    int32_t pageHeight = 0;
    int32_t pageLength3 = 0;       // third length of the job start, dots; kept only
    uint16_t itemOrientation = 0;  // quarter turns 0..3 of items
    uint8_t horizontalAlignment = 0;  // 0 left, 1 centre, 2 right
    uint8_t verticalAlignment = 0;    // 0 top, 1 centre, 2 bottom
    char fontName[96] = "黑体";       // UTF-8; the human-readable text of 1D barcodes
    int32_t fontStyle = 0;            // bits: 1 bold, 2 italic, 4 underline, 8 strikeout
    int32_t barcodeTextHeight = 0;    // dots, set per barcode item
    uint8_t barcodeTextAlignment = 1;
    uint8_t barcodeFlags = 0x0D;
    uint8_t barcodeOption = 0x24;
    uint8_t textGap = 2;
    int16_t defaultSymbolWidth = 0;
    int16_t barHeight = 36;
    int16_t qrModuleSize = 2;
    uint8_t qrVersion = 1;
    uint8_t qrMode = 0;
    uint8_t qrEccLevel = 0;
    int16_t qrMask = -1;
    int16_t moduleSize = 2;
    uint8_t textEncoding = 2;  // text-form 2D exports: 0 bytes as given, 1 UTF-16LE, 2 UTF-8
    uint8_t pdf417Mode = 0;
    uint8_t pdf417ErrorLevel = 0;
    uint8_t penAlignment = 1;  // 0 centred outlines, 1 inset
    int16_t defaultThreshold = 257;

    bool operator==(const LabelSettings&) const = default;

    // The fields the barcode engine reads.
    barcode::BarcodeSettings barcodeSettings() const {
        return {.pageOrientation = pageOrientation,
                .barcodeTextHeight = barcodeTextHeight,
                .barcodeFlags = barcodeFlags,
                .barcodeOption = barcodeOption,
                .textGap = textGap,
                .barHeight = barHeight,
                .qrModuleSize = static_cast<uint16_t>(qrModuleSize),
                .qrMask = qrMask};
    }
};

// The settings of a fresh job.
inline const LabelSettings defaultLabelSettings{};

}  // namespace tolv
