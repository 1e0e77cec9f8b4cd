#pragma once
#include <vector>

#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The first-generation R7 family's printer. What the R7 and the R7T share is here for the R7T's
// dialect to build on (derive and answer its own commands first, then call handle):
// - the blank-top count (0x1E): the page is rebuilt with that many blank rows on top;
// - the job's label total (0x05), kept in totals();
// - dot-position rows (0x83): rebuilt from their positions and answered at 200-row marks as
//   bitmap rows are; a dot count that differs from the positions is a host problem;
// - a page size of 2 bytes; label type 6 only, answered 0x33; the language (0x26);
// - the status answer of 20 data bytes with cover, paper and RFID at reply bytes 21-23;
// - the codes the protocol leaves open (the totals, the blank-top count, the page end ...) as
//   the profile's answer-code option says;
// - the RFID consumable queries; the RFID probe (0xDC 03) as the generic printer;
// - the front-panel update (0xF7): the firmware's exchange, recorded as its program;
// - a five-byte serial number from firmware 3.0.
class SimR7Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

    // Totals the host sent (0x05), in order.
    const std::vector<int>& totals() const { return m_totals; }
    int blankTop() const { return m_blankTop; }

protected:
    Answer positionRow(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);

    std::vector<int> m_totals;

private:
    int m_blankTop = 0;  // the count for the page under way
};

}  // namespace qvsim
