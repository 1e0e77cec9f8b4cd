#pragma once
#include <cstdint>

namespace tolv::barcode {

// Reed-Solomon encoder over GF(2^m) in the classic parameterisation (symbol size, field generator
// polynomial, first consecutive root, primitive element, number of roots, shortening pad).
// The codec state is a plain block the caller places (the engine keeps it in its arena).
class ReedSolomon {
public:
    static constexpr int kMaxRoots = 32;

    // Sets up the codec; false when a parameter is out of range or the polynomial does not
    // generate the whole field.
    bool rsInit(int symsize, int gfpoly, int fcr, int prim, int nroots, int pad);
    // Parity of the data block of nn - nroots - pad symbols.
    void rsEncode(const uint8_t* data, uint8_t* parity) const;
    int dataLength() const { return nn_ - nroots_ - pad_; }

private:
    int modnn(int x) const {
        while (x >= nn_) {
            x -= nn_;
            x = (x >> mm_) + (x & nn_);
        }
        return x;
    }
    int mm_ = 0;
    int nn_ = 0;
    int nroots_ = 0;
    int pad_ = 0;
    uint8_t alphaTo_[256] = {};
    uint8_t indexOf_[256] = {};
    uint8_t genpoly_[kMaxRoots + 1] = {};
};

}  // namespace tolv::barcode
