/*
 * Turns text into a string of narrow ('1') and wide ('2') elements, ten per character, framed by
 * the start and stop patterns. The data is validated first, then one reservation provides room for
 * both the pattern and the shown text, and the finished pattern goes to SymbolBuilder for sizing.
 * A return of 2 means unusable data and 4 a failed reservation.
 */
#include "Code39.h"

#include <cstring>

#include "SymbolBuilder.h"

namespace tolv::barcode {

namespace {
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// 9 elements plus the narrow inter-character space.
const char* const kPatterns[43] = {
    "1112212111", "2112111121", "1122111121", "2122111111", "1112211121", "2112211111", "1122211111", "1112112121",
    "2112112111", "1122112111", "2111121121", "1121121121", "2121121111", "1111221121", "2111221111", "1121221111",
    "1111122121", "2111122111", "1121122111", "1111222111", "2111111221", "1121111221", "2121111211", "1111211221",
    "2111211211", "1121211211", "1111112221", "2111112211", "1121112211", "1111212211", "2211111121", "1221111121",
    "2221111111", "1211211121", "2211211111", "1221211111", "1211112121", "2211112111", "1221112111", "1212121111",
    "1212111211", "1211121211", "1112121211"};
const char kStart[] = "1211212111";
const char kStop[] = "121121211";

int indexOf(uint8_t c) {
    // strchr also matches the terminating zero, so without this test a zero byte would yield 43,
    // one past the last pattern.
    if (c == 0) return -1;
    const char* p = std::strchr(kAlphabet, c);
    return p ? static_cast<int>(p - kAlphabet) : -1;
}
}  // namespace

int Code39::encodeCode39(BarcodeSymbol* symbol, int, const uint8_t* data, int length) {
    // The length test keeps a lone '*' from counting as both ends; it is then rejected as data,
    // while "**" leaves an empty symbol.
    bool enclosed = length >= 2 && data[0] == '*' && data[length - 1] == '*';
    if (enclosed) {
        data += 1;
        length -= 2;
    }
    // Checking every byte here means the pattern loop below cannot index kPatterns with -1.
    for (int i = 0; i < length; ++i)
        if (indexOf(data[i]) < 0) return 2;
    uint16_t requested = symbol->width;
    bool asterisks = enclosed || symbol->settings->code39Asterisks();
    int textLength = symbol->settings->textWanted() ? length + (asterisks ? 2 : 0) : 0;
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, static_cast<uint32_t>(length) * 10 + 21);
    if (p == nullptr) return 4;
    char* out = p;
    std::memcpy(out, kStart, 10);
    out += 10;
    for (int i = 0; i < length; ++i) {
        std::memcpy(out, kPatterns[indexOf(data[i])], 10);
        out += 10;
    }
    // sizeof includes the terminating zero, the only one the pattern gets. For "AB" that makes 10
    // + 20 + 10 = 40 bytes of the 41 reserved.
    std::memcpy(out, kStop, sizeof kStop);
    if (textLength > 0) {
        char* text = symbol->text();
        int k = 0;
        if (asterisks) text[k++] = '*';
        for (int i = 0; i < length; ++i) text[k++] = static_cast<char>(data[i]);
        if (asterisks) text[k++] = '*';
        text[k] = 0;
    }
    symbol->typeCode = kTypeCode;
    return SymbolBuilder::sizeTwoWidthPattern(symbol, p, requested);
}

}  // namespace tolv::barcode
