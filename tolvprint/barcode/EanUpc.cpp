/*
 * Takes EAN, UPC and ISBN data from raw bytes to a sized symbol. EanInput normalises the digits,
 * EanPatterns writes the bars into the reserved buffer, and SymbolBuilder sizes the result.
 * Failures return 1 for a foreign type code, 2 for invalid data and 4 when the reservation fails.
 */
#include "EanUpc.h"

#include <cstring>

#include "EanInput.h"
#include "EanPatterns.h"
#include "SymbolBuilder.h"

namespace tolv::barcode {

int EanUpc::encodeEanUpc(BarcodeSymbol* symbol, int typeCode, const uint8_t* data, int length) {
    if (!inFamily(typeCode)) return 1;
    EanInput in;
    if (!EanInput::splitEanInput(typeCode, data, length, symbol->settings->eanCheckAlways(), &in)) return 2;
    uint16_t requested = symbol->width;
    bool text = symbol->settings->textWanted();
    int textLength = text ? in.mainLength : 0;
    int addOnLength = text && !in.addOnAlone() ? in.addOnLength : 0;
    // The longest pattern, an EAN-13 with five add-on digits, takes 59 + 1 + 31 elements and a
    // zero, well within 128 bytes.
    char* p = SymbolBuilder::reserveSymbolText(symbol, textLength, addOnLength, 128);
    if (p == nullptr) return 4;
    char* out = p;
    *out = 0;
    // This must be tested before the type code: a lone add-on carries type 22 and would otherwise
    // be read as 13 digits.
    if (in.addOnAlone()) {
        out = EanPatterns::encodeEanAddOn(out, in.main, in.mainLength);
    } else {
        switch (in.typeCode) {
        case 21: out = EanPatterns::encodeUpcE(out, in.main); break;
        case 20: out = EanPatterns::encodeEan8UpcA(out, in.main, 12); break;
        case 23: out = EanPatterns::encodeEan8UpcA(out, in.main, 8); break;
        default: out = EanPatterns::encodeEan13(out, in.main); break;
        }
        // The main pattern ends with a bar, so the 9 is a space; EanLayout counts on the same 9
        // modules.
        if (in.addOnLength > 0) {
            *out++ = '9';
            out = EanPatterns::encodeEanAddOn(out, in.addOn, in.addOnLength);
        }
    }
    if (textLength > 0) {
        char* t = symbol->text();
        std::memcpy(t, in.main, static_cast<size_t>(textLength));
        t[textLength] = 0;
        // The add-on text follows the zero that ends the main text, giving two strings back to
        // back.
        if (addOnLength > 0) {
            std::memcpy(t + textLength + 1, in.addOn, static_cast<size_t>(addOnLength));
            t[textLength + 1 + addOnLength] = 0;
        }
    }
    // The type found by EanInput is stored, since a request for 22 may have become 23 or the
    // reverse.
    symbol->typeCode = static_cast<uint8_t>(in.typeCode);
    return SymbolBuilder::sizeModulePattern(symbol, p, requested);
}

}  // namespace tolv::barcode
