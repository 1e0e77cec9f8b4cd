/*
 * Normalises raw EAN, UPC and ISBN data into fixed-length main digits and an optional add-on. The
 * input is first split at '+' or '*' into two digit buffers; the type code then decides which
 * lengths are accepted, how short data is padded with zeros, and which digits the check digit is
 * computed from. The resulting type code can differ from the requested one, because types 22 and
 * 23 are told apart by digit count. After a false return the output may be partly filled and must
 * not be used.
 */
#include "EanInput.h"

#include <cstring>

namespace tolv::barcode {

namespace {
// Left-pads src (n characters) with '0' to width into dst.
void padLeft(char* dst, const char* src, int n, int width) {
    int pad = width - n;
    for (int i = 0; i < pad; ++i) dst[i] = '0';
    std::memcpy(dst + pad, src, static_cast<size_t>(n));
    dst[width] = 0;
}

// Takes `given` digits that end with a check digit: recomputed with the flag; without it the
// caller's digit is printed as given (the flag is the caller's way of asking for the computed one).
void settleCheck(char* digits, int count, bool checkAlways, char computed) {
    if (checkAlways) digits[count - 1] = computed;
}
}  // namespace

// Weights run 3, 1, 3, 1 from the rightmost digit. For "01234567890" the sum is 85, so the digit
// is '5'. The outer % 10 turns 10 into 0 when the sum is already a multiple of ten.
char EanInput::checkDigit(const char* digits, int count) {
    int sum = 0;
    for (int i = count - 1, weight = 3; i >= 0; --i, weight = 4 - weight) sum += (digits[i] - '0') * weight;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The sixth digit x6 tells where the dropped zeros go back. Each branch writes exactly ten digits
// after the number system, filling e[1] to e[10]: "0123456" has x6 = 6 and expands to
// "01234500006", whose check digit is '5'. The result is not zero-terminated.
char EanInput::expandUpcE(const char* d, char e[12]) {
    // d[0] number system, d[1..6] = x1..x6.
    const char* x = d + 1;
    e[0] = d[0] == '1' ? '1' : '0';
    char* p = e + 1;
    auto put = [&p](const char* s) { while (*s) *p++ = *s++; };
    char buf[2] = {0, 0};
    auto one = [&](char c) { buf[0] = c; put(buf); };
    switch (x[5]) {
    case '0': case '1': case '2':
        one(x[0]); one(x[1]); one(x[5]); put("0000"); one(x[2]); one(x[3]); one(x[4]);
        break;
    case '3':
        one(x[0]); one(x[1]); one(x[2]); put("00000"); one(x[3]); one(x[4]);
        break;
    case '4':
        one(x[0]); one(x[1]); one(x[2]); one(x[3]); put("00000"); one(x[4]);
        break;
    default:
        one(x[0]); one(x[1]); one(x[2]); one(x[3]); one(x[4]); put("0000"); one(x[5]);
        break;
    }
    e[11] = ean8UpcCheckDigit(e, 11);
    return e[11];
}

bool EanInput::splitEanInput(int type, const uint8_t* data, int length, bool checkAlways, EanInput* out) {
    *out = EanInput{};
    // The upper limit is 13 main digits, a separator and five add-on digits; it also keeps either
    // buffer from overflowing.
    if (length < 1 || length > 19) return false;
    char mainBuf[20] = {};
    char addBuf[20] = {};
    int n = 0;
    int a = 0;
    int separators = 0;
    for (int i = 0; i < length; ++i) {
        uint8_t c = data[i];
        if (c == '+' || c == '*') {
            if (type == 29 || ++separators > 1) return false;
            continue;
        }
        bool digit = c >= '0' && c <= '9';
        // An X is accepted only as the last character of a ten-character ISBN, where it is the old
        // check digit and is dropped below.
        bool isbnX = (c == 'X' || c == 'x') && type == 29 && i == 9 && length == 10;
        if (!digit && !isbnX) return false;
        if (separators == 0) mainBuf[n++] = isbnX ? 'X' : static_cast<char>(c);
        else addBuf[a++] = static_cast<char>(c);
    }
    if (n == 0 && a == 0) return false;
    if (n == 0) {  // data starting with the separator: its digits are the main digits, no add-on
        std::memcpy(mainBuf, addBuf, static_cast<size_t>(a));
        n = a;
        a = 0;
    }
    out->typeCode = type;
    char* m = out->main;
    switch (type) {
    case 20:
        if (n == 12) {
            std::memcpy(m, mainBuf, 12);
        } else if (n <= 11) {
            padLeft(m, mainBuf, n, 11);
            // Only a placeholder: with fewer than 12 digits settleCheck always replaces it. The
            // other types use the same scheme.
            m[11] = '0';
        } else {
            return false;
        }
        settleCheck(m, 12, checkAlways || n < 12, ean8UpcCheckDigit(m, 11));
        out->mainLength = 12;
        break;
    case 21: {
        if (n == 8) std::memcpy(m, mainBuf, 8);
        else if (n <= 7) { padLeft(m, mainBuf, n, 7); m[7] = '0'; }
        else return false;
        // This has to come before the expansion, because the number system digit takes part in the
        // check digit.
        if (m[0] != '0' && m[0] != '1') {
            if (!checkAlways) return false;
            m[0] = '0';
        }
        char expanded[12];
        settleCheck(m, 8, checkAlways || n < 8, expandUpcE(m, expanded));
        out->mainLength = 8;
        break;
    }
    case 22:
    case 23:
        // Up to two digits are padded to 2 and three to five digits to 5, so "123" becomes
        // "00123". With an add-on present, such short main data is padded to an EAN-8 below
        // instead.
        if (a == 0 && n <= 5) {  // an add-on symbol printed alone
            int width = n <= 2 ? 2 : 5;
            padLeft(m, mainBuf, n, width);
            out->mainLength = width;
            out->typeCode = 22;
            return true;
        }
        if (n == 13 || (n >= 9 && n <= 12)) {
            if (n == 13) std::memcpy(m, mainBuf, 13);
            else { padLeft(m, mainBuf, n, 12); m[12] = '0'; }
            settleCheck(m, 13, checkAlways || n < 13, ean13CheckDigit(m));
            out->mainLength = 13;
            out->typeCode = 22;
        } else if (n <= 8) {
            if (n == 8) std::memcpy(m, mainBuf, 8);
            else { padLeft(m, mainBuf, n, 7); m[7] = '0'; }
            settleCheck(m, 8, checkAlways || n < 8, ean8UpcCheckDigit(m, 7));
            out->mainLength = 8;
            out->typeCode = 23;
        } else {
            return false;
        }
        break;
    case 29:
        if (n == 13) {
            std::memcpy(m, mainBuf, 13);
        } else if (n == 12) {
            std::memcpy(m, mainBuf, 12);
            m[12] = '0';
        } else if (n == 10 || n <= 9) {
            // A ten-digit ISBN keeps its first nine digits behind 978 and gets a new check digit:
            // "0306406152" becomes "9780306406157".
            std::memcpy(m, "978", 3);
            if (n == 10) std::memcpy(m + 3, mainBuf, 9);
            else padLeft(m + 3, mainBuf, n, 9);
            m[12] = '0';
        } else {
            return false;
        }
        for (int i = 0; i < 12; ++i)
            if (m[i] < '0' || m[i] > '9') return false;
        settleCheck(m, 13, checkAlways || n < 13, ean13CheckDigit(m));
        out->mainLength = 13;
        return true;  // ISBN never carries an add-on
    default:
        return false;
    }
    if (a > 5) return false;
    if (a > 0) {
        // A single add-on digit such as "5" becomes "05"; three or four digits are padded to five.
        int width = a <= 2 ? 2 : 5;
        padLeft(out->addOn, addBuf, a, width);
        out->addOnLength = width;
    }
    return true;
}

}  // namespace tolv::barcode
