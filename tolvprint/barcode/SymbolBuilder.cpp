/*
 * Lays out a one-dimensional symbol in a single pool block: fixed fields, then the texts, then a
 * scratch area that is finally replaced by the bar row. reserveSymbolText comes first and returns
 * the scratch address for a pattern. One of the two size functions then picks element widths from
 * the settings or the requested width and hands the pattern to writeRow. The block is resized in
 * place, so addresses into it stay usable while it remains large enough.
 */
#include "SymbolBuilder.h"

#include <cstring>

namespace tolv::barcode {

char* SymbolBuilder::reserveSymbolText(BarcodeSymbol* symbol, int textLength, int addOnLength, uint32_t scratch) {
    if (textLength < 0 || textLength > 255 || addOnLength < 0 || addOnLength > 255) return nullptr;
    symbol->textLength = static_cast<uint8_t>(textLength);
    symbol->addOnLength = static_cast<uint8_t>(addOnLength);
    uint32_t size = sizeof(BarcodeSymbol) + symbol->textBytes() + scratch;
    if (!BarcodePool::poolRealloc(symbol, size)) return nullptr;
    return reinterpret_cast<char*>(symbol) + sizeof(BarcodeSymbol) + symbol->textBytes();
}

// The terminator goes at textLength even when length is smaller; the characters between the two
// are then left as they were.
void SymbolBuilder::copyText(BarcodeSymbol* symbol, const uint8_t* data, int length) {
    char* text = symbol->text();
    for (int i = 0; i < length && i < symbol->textLength; ++i)
        text[i] = (data[i] < 32 || data[i] > 126) ? ' ' : static_cast<char>(data[i]);
    text[symbol->textLength] = 0;
}

int SymbolBuilder::writeRow(BarcodeSymbol* symbol, const char* pattern, int narrow, int wide, bool twoWidth,
                            uint32_t totalDots) {
    // Row length and symbol width are stored in 16 bits.
    if (totalDots > 0xFFFF) return 4;
    // The row is written behind the scratch (the pattern still lives there), then moved down.
    uint32_t textEnd = sizeof(BarcodeSymbol) + symbol->textBytes();
    uint32_t patternLength = static_cast<uint32_t>(std::strlen(pattern));
    uint32_t scratchEnd = static_cast<uint32_t>(pattern - reinterpret_cast<char*>(symbol)) + patternLength + 1;
    if (scratchEnd < textEnd) scratchEnd = textEnd;
    uint32_t rowBytes = (totalDots + 7) / 8;
    if (!BarcodePool::poolRealloc(symbol, scratchEnd + rowBytes)) return 4;
    uint8_t* base = reinterpret_cast<uint8_t*>(symbol);
    // Also clears the unused bits of the last byte: 70 dots take 9 bytes and leave 2 spare bits.
    std::memset(base + scratchEnd, 0, rowBytes);
    BitCursor cursor(base + scratchEnd, 0);
    // A pattern starts with a bar, and bars and spaces then alternate.
    bool bar = true;
    for (const char* p = pattern; *p; ++p) {
        int digit = *p - '0';
        uint32_t dots = twoWidth ? static_cast<uint32_t>(digit == 1 ? narrow : wide)
                                 : static_cast<uint32_t>(digit * narrow);
        if (bar) cursor.setBitRun(dots);
        else cursor.clearBitRun(dots);
        bar = !bar;
    }
    // Overwrites the pattern, so it must follow the loop; source and target overlap when the row
    // is longer than the scratch, hence memmove.
    std::memmove(base + textEnd, base + scratchEnd, rowBytes);
    symbol->rowPosition = static_cast<uint16_t>(textEnd);
    symbol->rowLength = static_cast<uint16_t>(totalDots);
    symbol->moduleWidth = static_cast<uint8_t>(narrow);
    symbol->wideWidth = static_cast<uint8_t>(twoWidth ? wide : 0);
    symbol->width = static_cast<uint16_t>(totalDots);
    // Gives back the scratch. scratchEnd is at least textEnd, so this never asks for growth.
    BarcodePool::poolRealloc(symbol, textEnd + rowBytes);
    return 0;
}

// With a requested width, tries narrow units u of 2 to 20 with wide units from 2u to 3u, scales
// each pair by the largest k that fits, and keeps the pair that leaves the fewest dots over. For
// 20 narrow and 9 wide elements in 300 dots the result is 7 and 17, which fill 293 dots.
int SymbolBuilder::sizeTwoWidthPattern(BarcodeSymbol* symbol, const char* pattern, uint16_t requestedWidth) {
    uint32_t n = 0;
    uint32_t m = 0;
    for (const char* p = pattern; *p; ++p) (*p == '1' ? n : m) += 1;
    int narrow = symbol->settings->narrowWidth();
    int wide = symbol->settings->wideWidth();
    if (requestedWidth > 0) {
        uint32_t w = requestedWidth;
        uint32_t bestRemainder = 0xFFFFFFFF;
        bool found = false;
        bool stop = false;
        for (uint32_t u = 2; u <= 20 && !stop; ++u) {
            for (uint32_t wu = 2 * u; wu <= 3 * u; ++wu) {
                uint32_t total = n * u + m * wu;
                uint32_t k = total ? w / total : 0;
                if (k < 1) {
                    // If even the 2:1 ratio is too wide for this u, a larger u cannot fit either;
                    // a wider ratio that fails only skips that pair.
                    if (wu == 2 * u) stop = true;
                    if (stop) break;
                    continue;
                }
                if (w % total < bestRemainder) {
                    bestRemainder = w % total;
                    narrow = static_cast<int>(k * u);
                    wide = static_cast<int>(k * wu);
                    found = true;
                }
            }
        }
        // Below 2n + 4m dots no pair fits. The row may then exceed the request: n = 20, m = 9 and
        // 20 dots give widths 1 and 2, a row of 38 dots.
        if (!found) {
            narrow = 1;
            wide = (w < n + 3 * m) ? 2 : 3;
        }
    }
    if (narrow < 1) narrow = 1;
    if (wide < 1) wide = 1;
    // The symbol stores both widths in one byte each.
    if (narrow > 255 || wide > 255) return 4;
    uint32_t total = n * static_cast<uint32_t>(narrow) + m * static_cast<uint32_t>(wide);
    return writeRow(symbol, pattern, narrow, wide, true, total);
}

int SymbolBuilder::sizeModulePattern(BarcodeSymbol* symbol, const char* pattern, uint16_t requestedWidth) {
    uint32_t modules = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p < '1' || *p > '9') return 4;
        modules += static_cast<uint32_t>(*p - '0');
    }
    int module = symbol->settings->narrowWidth();
    if (requestedWidth > 0 && modules > 0) {
        uint32_t m = requestedWidth / modules;
        // Rounds down: 68 modules in 200 dots get 2 dots each, 136 in total. Fewer dots than
        // modules still gives 1 dot per module, so the row is then wider than requested.
        module = static_cast<int>(m < 1 ? 1 : m);
    }
    if (module < 1) module = 1;
    if (module > 255) return 4;
    return writeRow(symbol, pattern, module, 0, false, modules * static_cast<uint32_t>(module));
}

}  // namespace tolv::barcode
