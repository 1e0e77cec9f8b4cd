/*
 * Encodes ASCII data as a string of element widths by way of an intermediate list of character
 * values. Each byte becomes one or two values, the two check values are appended, and then every
 * value is looked up as a six-element pattern between start and stop. Values and pattern share one
 * reserved buffer, values in front, so the size of the value area has to be fixed before the
 * mapping runs.
 */
#include "Code93.h"

#include <cstring>

#include "SymbolBuilder.h"

namespace tolv::barcode {

namespace {
// The position in this string is the character value and the index into kPatterns. The trailing a,
// b, c and d stand for the four shift characters, values 43 to 46, not for lowercase data.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd";
const char* const kPatterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
const char kStart[] = "111141";
const char kStop[] = "1111411";

uint8_t value(char c) { return static_cast<uint8_t>(std::strchr(kAlphabet, c) - kAlphabet); }
}  // namespace

// Only digits, capitals and the space map to a single value. Other bytes become a shift and a
// capital letter, even '-' or '$', which have values of their own: 'a' gives 46 and 10, '-' gives
// 45 and 22. The last branch takes whatever is left, so the caller must keep bytes of 128 and more
// out.
int Code93::mapByte(uint8_t b, uint8_t values[2]) {
    char shift = 0;
    char letter = 0;
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == ' ') {
        values[0] = value(static_cast<char>(b));
        return 1;
    }
    if (b == 0) { shift = 'b'; letter = 'U'; }
    else if (b <= 26) { shift = 'a'; letter = static_cast<char>('A' + b - 1); }
    else if (b <= 31) { shift = 'b'; letter = static_cast<char>('A' + b - 27); }
    else if (b >= 33 && b <= 47) { shift = 'c'; letter = static_cast<char>('A' + b - 33); }
    else if (b == 58) { shift = 'c'; letter = 'Z'; }
    else if (b >= 59 && b <= 63) { shift = 'b'; letter = static_cast<char>('F' + b - 59); }
    else if (b == 64) { shift = 'b'; letter = 'V'; }
    else if (b >= 91 && b <= 95) { shift = 'b'; letter = static_cast<char>('K' + b - 91); }
    else if (b == 96) { shift = 'b'; letter = 'W'; }
    else if (b >= 97 && b <= 122) { shift = 'd'; letter = static_cast<char>('A' + b - 97); }
    else { shift = 'b'; letter = static_cast<char>('P' + b - 123); }  // 123..127
    values[0] = value(shift);
    values[1] = value(letter);
    return 2;
}

uint8_t Code93::checkValue(const uint8_t* values, int count, int maxWeight) {
    int sum = 0;
    for (int i = count - 1, weight = 1; i >= 0; --i) {
        sum += values[i] * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return static_cast<uint8_t>(sum % 47);
}

int Code93::encodeCode93(BarcodeSymbol* symbol, int, const uint8_t* data, int length) {
    if (length < 2) return 2;
    for (int i = 0; i < length; ++i)
        if (data[i] >= 128) return 2;
    uint16_t requested = symbol->width;
    int textLength = symbol->settings->textWanted() ? length : 0;
    // Worst case of two values per byte plus the two check values. The pattern starts right after
    // this area, whether or not it is filled.
    uint32_t maxValues = static_cast<uint32_t>(length) * 2 + 2;
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, 0, maxValues + maxValues * 6 + 16);
    if (p == nullptr) return 4;
    auto* values = reinterpret_cast<uint8_t*>(p);
    int count = 0;
    for (int i = 0; i < length; ++i) count += mapByte(data[i], values + count);
    values[count] = checkValue(values, count, 20);  // C
    ++count;
    // K also covers the C value just appended, so the order is fixed. "AB" has values 10 and 11: C
    // is 11 * 1 + 10 * 2 = 31, and K is (31 * 1 + 11 * 2 + 10 * 3) % 47 = 36.
    values[count] = checkValue(values, count, 15);  // K
    ++count;
    char* pattern = p + maxValues;
    char* out = pattern;
    std::memcpy(out, kStart, 6);
    out += 6;
    for (int i = 0; i < count; ++i) {
        std::memcpy(out, kPatterns[values[i]], 6);
        out += 6;
    }
    std::memcpy(out, kStop, sizeof kStop);
    SymbolBuilder::copyText(symbol, data, textLength);
    symbol->typeCode = kTypeCode;
    return SymbolBuilder::sizeModulePattern(symbol, pattern, requested);
}

}  // namespace tolv::barcode
