#pragma once
#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The first-generation K40 family (K40 of sub-type 1, K40M5Q): a page size of 2 bytes or of 4
// with the width (checked against the bitmap rows), label type answered 0x33, the speed
// answered 0x32, the four-value status answer, the RFID consumable queries and a five-byte
// serial number.
class SimK40Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

private:
    int m_width = 0;  // dots the page size announced (0: none)
};

}  // namespace qvsim
