#include "SymbologyTable.h"

#include "Codabar.h"
#include "Code128.h"
#include "Code39.h"
#include "Code93.h"
#include "EanUpc.h"
#include "Interleaved2of5.h"

namespace tolv::barcode {

namespace {
const Symbology1D kRows[] = {
    {20, "UPC-A", &EanUpc::encode, true},
    {21, "UPC-E", &EanUpc::encode, true},
    {22, "EAN-13", &EanUpc::encode, true},
    {23, "EAN-8", &EanUpc::encode, true},
    {24, "Code 39", &Code39::encode, false},
    {25, "Interleaved 2 of 5", &Interleaved2of5::encode, false},
    {26, "Codabar", &Codabar::encode, false},
    {27, "Code 93", &Code93::encode, false},
    {28, "Code 128", &Code128::encode, false},
    {29, "ISBN", &EanUpc::encode, true},
};
}  // namespace

const Symbology1D& SymbologyTable::find(int typeCode) {
    const Symbology1D* fallback = nullptr;
    for (const Symbology1D& row : kRows) {
        if (row.typeCode == typeCode) return row;
        if (row.typeCode == kFallbackType) fallback = &row;
    }
    return *fallback;
}

const Symbology1D* SymbologyTable::rows(int* count) {
    *count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

}  // namespace tolv::barcode
