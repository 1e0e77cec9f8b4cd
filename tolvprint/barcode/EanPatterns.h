#pragma once

namespace tolv::barcode {

// Module pattern builders of the EAN/UPC family (ISO/IEC 15420). Each appends to `out`
// and returns the end of what it wrote.
class EanPatterns {
public:
    static char* encodeEan13(char* out, const char* digits);        // 13 digits (also ISBN)
    static char* encodeEan8UpcA(char* out, const char* digits, int count);  // 8 or 12 digits
    static char* encodeUpcE(char* out, const char* digits);         // 8 digits
    static char* encodeEanAddOn(char* out, const char* digits, int count);  // 2 or 5 digits

private:
    static char* digit(char* out, char d, bool setB);
    static char* put(char* out, const char* s);
};

}  // namespace tolv::barcode
