#pragma once
#include <string>
#include <vector>

#include "BarcodeSettings.h"
#include "BarcodeSymbol.h"
#include "BitCanvas.h"
#include "TextMeasurer.h"

namespace tolv::barcode::test {

// Stands in for the drawing library: owns the label settings the engine reads and measures text
// as a fixed-pitch font of `charWidth` dots whose height is `barcodeTextHeight`.
class TestOwner : public TextMeasurer {
public:
    BarcodeSettings settings;
    int charWidth = 7;
    int widthCalls = 0;

    int measureTextWidth(const char*, int length) override {
        ++widthCalls;
        return charWidth * length;
    }
    int measureTextHeight() override { return settings.barcodeTextHeight; }
};

// A rendered one-dimensional symbol as the drawing library makes it: encode, canvas of exactly
// the symbol's size, origin (0, 0), render.
struct Rendered1D {
    int encodeResult = -1;
    int renderResult = -1;
    BarcodeSymbol fields{};  // copy of the fixed fields after encoding
    std::vector<uint8_t> rowBits;  // the bar row, one byte per dot (0/1)
    std::string text;
    std::string addOnText;
    std::vector<uint8_t> canvas;  // packed rows
    int width = 0;
    int height = 0;
    int stride = 0;
};

Rendered1D render1D(TestOwner& owner, int typeCode, const std::string& data, int quarterTurns = 0,
                    uint16_t requestedWidth = 0);

}  // namespace tolv::barcode::test
