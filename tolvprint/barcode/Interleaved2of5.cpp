/*
 * Turns an even-length digit string into a string of element widths, bars and spaces alternating,
 * framed by start and stop patterns, and hands it to SymbolBuilder for sizing.
 */
#include "Interleaved2of5.h"

#include "SymbolBuilder.h"

namespace tolv::barcode {

namespace {
// Digit widths, '1' narrow, '2' wide.
const char* const kDigits[10] = {"11221", "21112", "12112", "22111", "11212",
                                 "21211", "12211", "11122", "21121", "12121"};
}  // namespace

int Interleaved2of5::encodeInterleaved2of5(BarcodeSymbol* symbol, int, const uint8_t* data, int length) {
    if (length % 2 != 0) return 2;
    for (int i = 0; i < length; ++i)
        if (data[i] < '0' || data[i] > '9') return 2;
    uint16_t requested = symbol->width;
    int textLength = symbol->settings->textWanted() ? length : 0;
    // Five characters per digit, plus 4 for the start, 3 for the stop and 1 for the terminating
    // zero.
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, static_cast<uint32_t>(length) * 5 + 8);
    if (p == nullptr) return 4;
    char* out = p;
    for (const char* s = "1111"; *s; ++s) *out++ = *s;
    for (int i = 0; i < length; i += 2) {
        const char* bars = kDigits[data[i] - '0'];
        const char* spaces = kDigits[data[i + 1] - '0'];
        // The first digit of a pair sets the bars and the second the spaces: 1 and 2 interleave
        // 21112 with 12112 into 2112111122.
        for (int k = 0; k < 5; ++k) {
            *out++ = bars[k];
            *out++ = spaces[k];
        }
    }
    for (const char* s = "211"; *s; ++s) *out++ = *s;
    *out = 0;
    SymbolBuilder::copyText(symbol, data, textLength);
    symbol->typeCode = kTypeCode;
    return SymbolBuilder::sizeTwoWidthPattern(symbol, p, requested);
}

}  // namespace tolv::barcode
