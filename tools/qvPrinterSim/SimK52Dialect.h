#pragma once
#include "tools/qvPrinterSim/SimK40Dialect.h"

namespace qvsim {

// The first-generation K52 family (K52, K52U, W615, W615U), over the K40 family's page size with
// the width, five-byte serial number and RFID consumable answers: density taken as any byte,
// label types 1, 2 and 5 answered 0x33, material any byte answered 0x3D, print mode 1 or 2, paper
// 0 to 5 answered 0x8F, each kept so that the basic-info answers report it; and the 24-byte status
// answer (ready byte at data 10, cover, power, paper and RFID at data 15-18). A generation of its
// own or the page job's copy reports extend it.
class SimK52Dialect : public SimK40Dialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
};

}  // namespace qvsim
