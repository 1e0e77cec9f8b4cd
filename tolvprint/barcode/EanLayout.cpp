#include "EanLayout.h"

#include "Barcode1D.h"
#include "EanPatterns.h"

namespace tolv::barcode {

int EanLayout::guardGroups(int typeCode, GuardGroup g[3]) {
    switch (typeCode) {
    case 20: g[0] = {0, 10}; g[1] = {46, 3}; g[2] = {85, 10}; return 3;
    case 21: g[0] = {0, 3}; g[1] = {46, 5}; return 2;
    case 23: g[0] = {0, 3}; g[1] = {32, 3}; g[2] = {64, 3}; return 3;
    default: g[0] = {0, 3}; g[1] = {46, 3}; g[2] = {92, 3}; return 3;
    }
}

int EanLayout::leftMargin(const BarcodeSymbol* symbol) {
    return symbol->typeCode == 23 ? 0 : symbol->textWidth + 2 * symbol->moduleWidth;
}

void EanLayout::layoutEanText(BarcodeSymbol* symbol) {
    int t = symbol->owner ? symbol->owner->measureTextHeight() : 0;
    int digit = symbol->owner ? symbol->owner->measureTextWidth("0", 1) : 0;
    if (t < 0) t = 0;
    if (digit < 0) digit = 0;
    symbol->textHeight = static_cast<uint16_t>(t);
    symbol->textWidth = static_cast<uint16_t>(digit);
    symbol->height = static_cast<uint16_t>(symbol->textGap + symbol->barHeight + t);
    int m = symbol->moduleWidth;
    int width = symbol->rowLength;
    if (symbol->typeCode != 23) width += digit + 2 * m;
    if ((symbol->typeCode == 20 || symbol->typeCode == 21) && symbol->addOnLength == 0) width += digit + 2 * m;
    symbol->width = static_cast<uint16_t>(width);
}

int EanLayout::renderEanGuardRows(BarcodeSymbol* symbol, BitCanvas* canvas) {
    int m = symbol->moduleWidth;
    int b = symbol->barHeight;
    int g = symbol->textGap;
    int t = symbol->textHeight;
    int logicalH = (symbol->orientation & 1) ? symbol->width : symbol->height;
    int left = leftMargin(symbol);
    int rowLength = symbol->rowLength;
    bool addOn = symbol->addOnLength > 0;
    int main = addOn ? EanPatterns::symbolModules(symbol->typeCode) * m : rowLength;
    int addOnWidth = rowLength - main - 9 * m;
    if (addOn && addOnWidth <= 0) return 1;
    Barcode1D::paintLogicalBlock(symbol, canvas, left, 0, b, 0, static_cast<uint32_t>(main));
    GuardGroup groups[3];
    int count = guardGroups(symbol->typeCode, groups);
    for (int i = 0; i < count; ++i) {
        int from = groups[i].firstModule * m;
        Barcode1D::paintLogicalBlock(symbol, canvas, left + from, b, g + t / 2, static_cast<uint32_t>(from),
                                     static_cast<uint32_t>(groups[i].modules * m));
    }
    if (addOn) {
        int from = main + 9 * m;
        Barcode1D::paintLogicalBlock(symbol, canvas, left + from, logicalH - b, b, static_cast<uint32_t>(from),
                                     static_cast<uint32_t>(addOnWidth));
    }
    return 0;
}

}  // namespace tolv::barcode
