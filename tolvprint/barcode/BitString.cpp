#include "BitString.h"

#include <algorithm>

#include "BitTables.h"

namespace tolv::barcode {

void reverseBitString(BitString s) {
    if (s.count < 2) return;
    const uint32_t n = (s.count + 7) / 8;
    // Whole bytes turned end for end, each byte's bits by table; the string then starts `pad`
    // bits late (the unused tail of its last byte came first) and moves back by them.
    std::reverse(s.bytes, s.bytes + n);
    for (uint32_t i = 0; i < n; ++i) s.bytes[i] = BitTables::kReverse[s.bytes[i]];
    const uint32_t pad = n * 8 - s.count;
    if (pad == 0) return;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t next = i + 1 < n ? s.bytes[i + 1] : 0;
        s.bytes[i] = static_cast<uint8_t>(s.bytes[i] << pad | next >> (8 - pad));
    }
}

}  // namespace tolv::barcode
