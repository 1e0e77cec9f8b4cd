/*
 * Builds EAN/UPC symbols as strings of element widths in modules, starting with a bar and
 * alternating bar and space. Each builder appends guards and four-element digits through put(),
 * which leaves a terminating zero that the next append overwrites. Digits must already be
 * validated characters, since they index the tables directly. Which of the two digit sets is used
 * carries extra information, such as a digit that has no bars of its own.
 */
#include "EanPatterns.h"

namespace tolv::barcode {

namespace {
const char* const kSetA[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
// Each entry is the kSetA entry read backwards.
const char* const kSetB[10] = {"1123", "1222", "2212", "1141", "2311", "1321", "4111", "2131", "3121", "2113"};
const char* const kEan13Parity[10] = {"AAAAA", "ABABB", "ABBAB", "ABBBA", "BAABB",
                                      "BBAAB", "BBBAA", "BABAB", "BABBA", "BBABA"};
const char* const kUpcEParity0[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                      "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
const char* const kUpcEParity1[10] = {"AAABBB", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
const char* const kAddOn2Parity[4] = {"AA", "AB", "BA", "BB"};
const char* const kAddOn5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                       "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};
}  // namespace

char* EanPatterns::put(char* out, const char* s) {
    while (*s) *out++ = *s++;
    *out = 0;
    return out;
}

char* EanPatterns::digit(char* out, char d, bool setB) { return put(out, (setB ? kSetB : kSetA)[d - '0']); }

char* EanPatterns::encodeEan13(char* out, const char* d) {
    // The first digit is not drawn; it selects the sets of digits 2 to 6 of the left half. A
    // leading 9 gives "BBABA", while d[1] always uses set A.
    const char* parity = kEan13Parity[d[0] - '0'];
    out = put(out, "111");
    out = digit(out, d[1], false);
    for (int i = 2; i <= 6; ++i) out = digit(out, d[i], parity[i - 2] == 'B');
    out = put(out, "11111");
    for (int i = 7; i <= 12; ++i) out = digit(out, d[i], false);
    return put(out, "111");
}

char* EanPatterns::encodeEan8UpcA(char* out, const char* d, int count) {
    out = put(out, "111");
    for (int i = 0; i < count / 2; ++i) out = digit(out, d[i], false);
    out = put(out, "11111");
    // The right half can reuse set A: the five-element centre guard flips the colours, so these
    // digits start with a bar where the left ones start with a space.
    for (int i = count / 2; i < count; ++i) out = digit(out, d[i], false);
    return put(out, "111");
}

char* EanPatterns::encodeUpcE(char* out, const char* d) {
    // The number system and the check digit have no bars and exist only in this choice of sets, so
    // d[7] must be settled before encoding.
    const char* parity = (d[0] == '1' ? kUpcEParity1 : kUpcEParity0)[d[7] - '0'];
    out = put(out, "111");
    for (int i = 1; i <= 6; ++i) out = digit(out, d[i], parity[i - 1] == 'B');
    return put(out, "111111");
}

char* EanPatterns::encodeEanAddOn(char* out, const char* d, int count) {
    const char* parity;
    if (count == 2) {
        // The add-on has no check digit; its value picks the sets instead. "53" gives 53 % 4 = 1,
        // so "AB".
        parity = kAddOn2Parity[((d[0] - '0') * 10 + (d[1] - '0')) % 4];
    } else {
        // For "52495" the sum is 3 * 14 + 9 * 11 = 141, which selects entry 1, "BABAA".
        int sum = 3 * ((d[0] - '0') + (d[2] - '0') + (d[4] - '0')) + 9 * ((d[1] - '0') + (d[3] - '0'));
        parity = kAddOn5Parity[sum % 10];
    }
    out = put(out, "112");
    for (int i = 0; i < count; ++i) {
        if (i > 0) out = put(out, "11");
        out = digit(out, d[i], parity[i] == 'B');
    }
    return out;
}

}  // namespace tolv::barcode
