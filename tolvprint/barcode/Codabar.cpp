/*
 * Checks Codabar data, expands each character to eight element widths and hands the pattern to
 * SymbolBuilder for sizing. Invalid data returns 2 before the symbol is touched, which lets the
 * dispatcher retry as Code 128.
 */
#include "Codabar.h"

#include <cstring>

#include "SymbolBuilder.h"

namespace tolv::barcode {

namespace {
// Positions match kPatterns. The letters sit at 16 to 19, which the encoder uses to keep them out
// of the data.
const char kAlphabet[] = "0123456789-$:/.+ABCD";
// 7 elements plus the narrow inter-character space.
const char* const kPatterns[20] = {"11111221", "11112211", "11121121", "22111111", "11211211", "21111211", "12111121",
                                   "12112111", "12211111", "21121111", "11122111", "11221111", "21112121", "21211121",
                                   "21212111", "11212121", "11221211", "12121121", "11121221", "11122211"};

int indexOf(uint8_t c) {
    // strchr would match the terminating zero and give an index past the patterns.
    if (c == 0) return -1;
    const char* p = std::strchr(kAlphabet, c);
    return p ? static_cast<int>(p - kAlphabet) : -1;
}
uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'd') ? static_cast<uint8_t>(c - 32) : c; }
bool isStartStop(uint8_t c) { return c >= 'A' && c <= 'D'; }
}  // namespace

int Codabar::encodeCodabar(BarcodeSymbol* symbol, int, const uint8_t* data, int length) {
    if (length < 2 || !isStartStop(upper(data[0])) || !isStartStop(upper(data[length - 1]))) return 2;
    for (int i = 1; i < length - 1; ++i) {
        int k = indexOf(data[i]);
        if (k < 0 || k >= 16) return 2;
    }
    uint16_t requested = symbol->width;
    int textLength = symbol->settings->textWanted() ? length : 0;
    // Eight pattern characters per data character plus a terminator: "A12B" needs 33 bytes.
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, static_cast<uint32_t>(length) * 8 + 1);
    if (p == nullptr) return 4;
    char* out = p;
    for (int i = 0; i < length; ++i) {
        const char* pattern = kPatterns[indexOf(upper(data[i]))];
        // Copies the eight widths without their terminator, so the next pattern follows directly.
        std::memcpy(out, pattern, 8);
        out += 8;
    }
    *out = 0;
    char* text = symbol->text();
    // The shown text carries start and stop letters in upper case, even if they were given in
    // lower case.
    for (int i = 0; i < textLength; ++i) text[i] = static_cast<char>(upper(data[i]));
    text[textLength] = 0;
    symbol->typeCode = kTypeCode;
    return SymbolBuilder::sizeTwoWidthPattern(symbol, p, requested);
}

}  // namespace tolv::barcode
