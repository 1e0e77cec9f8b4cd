#pragma once
#include "tools/qvPrinterSim/SimCopyReports.h"
#include "tools/qvPrinterSim/SimK40Dialect.h"

namespace qvsim {

// The first-generation K52 family (K52, K52U, W615, W615U), over the K40 family's page size with
// the width, five-byte serial number and RFID consumable answers: density taken as any byte,
// label types 1, 2 and 5 answered 0x33, material any byte answered 0x3D, print mode 1 or 2, paper
// 0 to 5 answered 0x8F, each kept so that the basic-info answers report it; and the 24-byte status
// answer (ready byte at data 10, cover, power, paper and RFID at data 15-18).
// Its page job: the page goes out once with its copy count (0x15) and, on the RFID models, its
// EPC (0x70, refused in 0x71); a bitmap row carries the row's whole dot count; after the page end
// the printer reports each copy (SimCopyReports, in the profile's form) and a cancel (0xDA, no
// answer) stops the reports after the copy under way. Each page is kept once, with its copy
// count and EPC.
class SimK52Dialect : public SimK40Dialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
    void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) override;

private:
    Answer bitmapRow(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);

    int m_copies = 1;
    Bytes m_epc;
    SimCopyReports m_reports;
};

}  // namespace qvsim
