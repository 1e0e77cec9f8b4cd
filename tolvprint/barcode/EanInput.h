#pragma once
#include <cstdint>

namespace tolv::barcode {

// The data of an EAN/UPC symbol after reading: main digits (check digit included) and add-on digits.
struct EanInput {
    char main[14] = {};   // zero-terminated
    char addOn[6] = {};   // zero-terminated, "" when there is none
    int mainLength = 0;   // 13, 12, 8, or 2 / 5 for an add-on printed alone
    int addOnLength = 0;  // 0, 2 or 5
    int typeCode = 0;     // 20 UPC-A, 21 UPC-E, 22 EAN-13 (or add-on alone), 23 EAN-8, 29 ISBN

    bool addOnAlone() const { return mainLength == 2 || mainLength == 5; }

    // Reads data for a type code; false when the data is invalid for it.
    static bool splitEanInput(int typeCode, const uint8_t* data, int length, bool checkAlways, EanInput* out);

    // GS1 modulo-10 check digit, as a character, of 12 digits (EAN-13 and ISBN), or of 7 or 11
    // (EAN-8, UPC-A and the UPC-A expansion of UPC-E).
    static char ean13CheckDigit(const char* digits) { return checkDigit(digits, 12); }
    static char ean8UpcCheckDigit(const char* digits, int count) { return checkDigit(digits, count); }
    // Check digit of a UPC-E number (number system + six digits) from its UPC-A expansion.
    static char expandUpcE(const char* digits, char expanded[12]);

private:
    static char checkDigit(const char* digits, int count);
};

}  // namespace tolv::barcode
