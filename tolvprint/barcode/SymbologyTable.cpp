/*
 * Maps a numeric type code to the encoder function, display name and layout flag of its symbology.
 * The rows are constant data with static storage, so the reference that find returns stays valid
 * for the whole run.
 */
#include "SymbologyTable.h"

#include "Codabar.h"
#include "Code128.h"
#include "Code39.h"
#include "Code93.h"
#include "EanUpc.h"
#include "Interleaved2of5.h"

namespace tolv::barcode {

namespace {
// The EAN/UPC rows and ISBN share one encoder, which tells them apart by the type code it is
// passed.
const Symbology1D kRows[] = {
    {.typeCode = 20, .name = "UPC-A", .encode = &EanUpc::encodeEanUpc, .eanFamily = true},
    {.typeCode = 21, .name = "UPC-E", .encode = &EanUpc::encodeEanUpc, .eanFamily = true},
    {.typeCode = 22, .name = "EAN-13", .encode = &EanUpc::encodeEanUpc, .eanFamily = true},
    {.typeCode = 23, .name = "EAN-8", .encode = &EanUpc::encodeEanUpc, .eanFamily = true},
    {.typeCode = 24, .name = "Code 39", .encode = &Code39::encodeCode39, .eanFamily = false},
    {.typeCode = 25, .name = "Interleaved 2 of 5", .encode = &Interleaved2of5::encodeInterleaved2of5, .eanFamily = false},
    {.typeCode = 26, .name = "Codabar", .encode = &Codabar::encodeCodabar, .eanFamily = false},
    {.typeCode = 27, .name = "Code 93", .encode = &Code93::encodeCode93, .eanFamily = false},
    {.typeCode = 28, .name = "Code 128", .encode = &Code128::encodeCode128, .eanFamily = false},
    {.typeCode = 29, .name = "ISBN", .encode = &EanUpc::encodeEanUpc, .eanFamily = true},
};
}  // namespace

const Symbology1D& SymbologyTable::find(int typeCode) {
    // Noted while scanning, so an unknown code needs no second pass. The table must keep a row for
    // kFallbackType, because the pointer is dereferenced without a check.
    const Symbology1D* fallback = nullptr;
    for (const Symbology1D& row : kRows) {
        if (row.typeCode == typeCode) return row;
        if (row.typeCode == kFallbackType) fallback = &row;
    }
    return *fallback;
}

}  // namespace tolv::barcode
