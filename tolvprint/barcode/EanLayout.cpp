/*
 * Lays out and paints EAN/UPC symbols with their digits shown. layoutEanText() measures the text
 * and stores its height and digit width in the symbol together with the total size; leftMargin()
 * and renderEanGuardRows() read those fields back, so the layout has to run first. The renderer
 * paints the bars in separate blocks: the main symbol, guard extensions below it, and the add-on.
 */
#include "EanLayout.h"

#include "Barcode1D.h"

namespace tolv::barcode {

namespace {
// Guard groups as (first module, length in modules). The UPC-A groups take in the first and the
// last digit, so those bars reach into the text zone as well.
constexpr EanLayout::GuardLayout kGuardLayouts[] = {
    {.typeCode = 20, .symbolModules = 95, .groups = {{0, 10}, {46, 3}, {85, 10}}, .groupCount = 3},  // UPC-A
    {.typeCode = 21, .symbolModules = 51, .groups = {{0, 3}, {46, 5}}, .groupCount = 2},             // UPC-E
    {.typeCode = 22, .symbolModules = 95, .groups = {{0, 3}, {46, 3}, {92, 3}}, .groupCount = 3},    // EAN-13, ISBN
    {.typeCode = 23, .symbolModules = 67, .groups = {{0, 3}, {32, 3}, {64, 3}}, .groupCount = 3},    // EAN-8
};
// Index of the type 22 entry in kGuardLayouts; it must follow that entry if the table is
// reordered.
constexpr int kEan13Row = 2;
}  // namespace

const EanLayout::GuardLayout& EanLayout::guardLayout(int typeCode) {
    for (const GuardLayout& layout : kGuardLayouts)
        if (layout.typeCode == typeCode) return layout;
    return kGuardLayouts[kEan13Row];
}

int EanLayout::leftMargin(const BarcodeSymbol* symbol) {
    return symbol->typeCode == 23 ? 0 : symbol->textWidth + 2 * symbol->moduleWidth;
}

void EanLayout::layoutEanText(BarcodeSymbol* symbol) {
    int t = symbol->owner ? symbol->owner->measureTextHeight() : 0;
    int digit = symbol->owner ? symbol->owner->measureTextWidth("0", 1) : 0;
    // Negative measurements would wrap to huge values in the uint16_t fields.
    if (t < 0) t = 0;
    if (digit < 0) digit = 0;
    symbol->textHeight = static_cast<uint16_t>(t);
    symbol->textWidth = static_cast<uint16_t>(digit);
    symbol->height = static_cast<uint16_t>(symbol->textGap + symbol->barHeight + t);
    int m = symbol->moduleWidth;
    int width = symbol->rowLength;
    if (symbol->typeCode != 23) width += digit + 2 * m;
    // UPC symbols also show a digit on the right, unless an add-on occupies that side. With 3-dot
    // modules, a 12-dot digit and a 285-dot row, EAN-13 is 285 + 18 = 303 dots wide and UPC-A 321.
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
    const GuardLayout& layout = guardLayout(symbol->typeCode);
    // With an add-on, rowLength covers the main symbol, a gap of 9 modules and the add-on. For
    // EAN-13 with two digits at 3 dots per module that is 372 dots, leaving 372 - 285 - 27 = 60
    // for the add-on.
    int main = addOn ? layout.symbolModules * m : rowLength;
    int addOnWidth = rowLength - main - 9 * m;
    if (addOn && addOnWidth <= 0) return 1;
    Barcode1D::paintLogicalBlock(symbol, canvas, left, 0, b, 0, static_cast<uint32_t>(main));
    for (int i = 0; i < layout.groupCount; ++i) {
        int from = layout.groups[i].firstModule * m;
        // The same pattern offset is used as for the full bars, so each extension continues the
        // bar above it through the text gap and half the text height.
        Barcode1D::paintLogicalBlock(symbol, canvas, left + from, b, g + t / 2, static_cast<uint32_t>(from),
                                     static_cast<uint32_t>(layout.groups[i].modules * m));
    }
    if (addOn) {
        int from = main + 9 * m;
        // The add-on is placed against the bottom edge, which leaves the space above its bars
        // free.
        Barcode1D::paintLogicalBlock(symbol, canvas, left + from, logicalH - b, b, static_cast<uint32_t>(from),
                                     static_cast<uint32_t>(addOnWidth));
    }
    return 0;
}

}  // namespace tolv::barcode
