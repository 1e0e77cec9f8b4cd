#pragma once
#include <cstdint>

#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The first-generation K40 family (K40 of sub-type 1, K40M5Q): a page size of 2 bytes or of 4
// with the width (checked against the bitmap rows), label type answered 0x33, paper 0x8F, the
// speed refused in 0x32, the four-value status answer, the RFID consumable queries and a
// five-byte serial number. The codes the protocol leaves open (density, speed, page size ...)
// come as the profile's answer-code option says, today's as before.
class SimK40Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

protected:
    // A setting answered with r: its answer (status 1) and the value kept in field when takes()
    // says so, else its refusal.
    static Answer setting(SimFirmware& fw, const SimFrame& f, const SimFirmware::Reply& r,
                          uint8_t SimProfile::*field, bool (*takes)(uint8_t));
    // The answer the protocol names for a command: code with status 1, refused with status 0.
    static SimFirmware::Reply named(uint8_t code);

private:
    int m_width = 0;  // dots the page size announced (0: none)
};

}  // namespace qvsim
