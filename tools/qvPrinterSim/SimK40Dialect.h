#pragma once
#include <cstdint>

#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The first-generation K40 family (K40 of sub-type 1, K40M5Q): a page size of 2 bytes or of 4
// with the width (checked against the bitmap rows), label type answered 0x33, the speed
// answered 0x32, the four-value status answer, the RFID consumable queries and a five-byte
// serial number.
class SimK40Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

protected:
    // A setting answered with answerCode: status 1 and the value kept in field when takes() says
    // so, else status 0.
    static Answer setting(SimFirmware& fw, const SimFrame& f, uint8_t answerCode, uint8_t SimProfile::*field,
                          bool (*takes)(uint8_t));

private:
    int m_width = 0;  // dots the page size announced (0: none)
};

}  // namespace qvsim
