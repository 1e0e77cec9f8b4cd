/*
 * Computes the correction codewords as the negated remainder of a polynomial division modulo 929,
 * with the generator built anew on each call.
 */
#include "Pdf417ErrorCorrection.h"

namespace tolv::barcode {

void Pdf417ErrorCorrection::coefficients(int level, uint16_t* out) {
    int k = 2 << level;
    // g(x) = prod (x - 3^i), i = 1..k; poly[j] is the coefficient of x^j.
    uint32_t poly[513] = {1};
    int degree = 0;
    uint32_t root = 1;
    for (int i = 1; i <= k; ++i) {
        root = root * 3 % 929;
        uint32_t neg = 929 - root;
        poly[degree + 1] = 0;
        // Runs downwards because poly[j] needs the old poly[j - 1]. Level 0 gives (x - 3)(x - 9),
        // so c1 = 917 and c0 = 27.
        for (int j = degree + 1; j >= 1; --j) poly[j] = (poly[j - 1] + poly[j] * neg) % 929;
        poly[0] = poly[0] * neg % 929;
        ++degree;
    }
    for (int j = 0; j < k; ++j) out[j] = static_cast<uint16_t>(poly[j]);
}

void Pdf417ErrorCorrection::pdf417ErrorCorrection(uint16_t* codewords, int count, int level) {
    if (level < 0 || level > 8) level = 0;
    int k = 2 << level;
    uint16_t coef[512];
    coefficients(level, coef);
    uint32_t e[512] = {};
    for (int i = 0; i < count; ++i) {
        uint32_t t1 = (codewords[i] + e[k - 1]) % 929;
        for (int j = k - 1; j >= 1; --j) {
            uint32_t t2 = t1 * coef[j] % 929;
            e[j] = (e[j - 1] + 929 - t2) % 929;
        }
        uint32_t t2 = t1 * coef[0] % 929;
        e[0] = (929 - t2) % 929;
    }
    // The highest power comes first, and 0 stays 0 because 929 is out of range. The array needs
    // room for k more entries behind count.
    for (int j = k - 1; j >= 0; --j) codewords[count + (k - 1 - j)] = static_cast<uint16_t>(e[j] ? 929 - e[j] : 0);
}

}  // namespace tolv::barcode
