/*
 * Builds log and antilog tables for a Galois field together with a generator polynomial, then
 * divides data by that polynomial to get parity symbols. rsInit has to succeed before rsEncode,
 * which only reads the tables and uses the caller's parity buffer as its shift register. Both
 * multiply by adding logs and reducing the sum with modnn, and the log value nn_ stands for zero.
 */
#include "ReedSolomon.h"

#include <cstring>

namespace tolv::barcode {

bool ReedSolomon::rsInit(int symsize, int gfpoly, int fcr, int prim, int nroots, int pad) {
    if (symsize < 1 || symsize > 8) return false;
    int nn = (1 << symsize) - 1;
    if (fcr < 0 || fcr > nn || prim <= 0 || prim > nn || nroots < 0 || nroots > kMaxRoots) return false;
    if (pad < 0 || pad >= nn - nroots) return false;
    mm_ = symsize;
    nn_ = nn;
    nroots_ = nroots;
    pad_ = pad;
    const int a0 = nn;  // log of zero
    indexOf_[0] = static_cast<uint8_t>(a0);
    alphaTo_[a0] = 0;
    int sr = 1;
    for (int i = 0; i < nn; ++i) {
        indexOf_[sr] = static_cast<uint8_t>(i);
        alphaTo_[i] = static_cast<uint8_t>(sr);
        sr <<= 1;
        if (sr & (1 << symsize)) sr ^= gfpoly;
        sr &= nn;
    }
    if (sr != 1) return false;  // not a primitive polynomial
    uint8_t gen[kMaxRoots + 1] = {1};
    for (int i = 0, root = fcr * prim; i < nroots; ++i, root += prim) {
        gen[i + 1] = 1;
        // Goes from high to low so that gen[j - 1] still holds the coefficient from before this
        // root.
        for (int j = i; j > 0; --j) {
            if (gen[j] != 0) gen[j] = static_cast<uint8_t>(gen[j - 1] ^ alphaTo_[modnn(indexOf_[gen[j]] + root)]);
            else gen[j] = gen[j - 1];
        }
        gen[0] = alphaTo_[modnn(indexOf_[gen[0]] + root)];
    }
    // Stored as logs, so rsEncode adds exponents instead of multiplying.
    for (int i = 0; i <= nroots; ++i) genpoly_[i] = indexOf_[gen[i]];
    return true;
}

void ReedSolomon::rsEncode(const uint8_t* data, uint8_t* parity) const {
    const int a0 = nn_;
    std::memset(parity, 0, static_cast<size_t>(nroots_));
    int length = dataLength();
    for (int i = 0; i < length; ++i) {
        int feedback = indexOf_[data[i] ^ parity[0]];
        if (feedback != a0) {
            for (int j = 1; j < nroots_; ++j) parity[j] ^= alphaTo_[modnn(feedback + genpoly_[nroots_ - j])];
        }
        // The terms above were added at positions before the shift; moving down one symbol frees
        // the last slot for the genpoly_[0] term.
        std::memmove(parity, parity + 1, static_cast<size_t>(nroots_ - 1));
        parity[nroots_ - 1] = feedback != a0 ? alphaTo_[modnn(feedback + genpoly_[0])] : 0;
    }
}

}  // namespace tolv::barcode
