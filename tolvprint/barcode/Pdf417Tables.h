#pragma once
#include <cstdint>

namespace tolv::barcode {

// Fixed data of PDF417 (ISO/IEC 15438): codeword patterns of the three clusters.
class Pdf417Tables {
public:
    static const uint32_t kClusterPatterns[3][929];  // 17 modules, msb leftmost, set = bar
    static constexpr uint32_t kStart = 0x1FEA8;      // 11111111010101000 (17 modules)
    static constexpr uint32_t kStop = 0x3FA29;       // 111111101000101001 (18 modules)
};

}  // namespace tolv::barcode
