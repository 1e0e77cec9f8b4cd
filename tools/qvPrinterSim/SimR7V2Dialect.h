#pragma once
#include <vector>

#include "tools/qvPrinterSim/SimCopyReports.h"
#include "tools/qvPrinterSim/SimGen2Dialect.h"

namespace qvsim {

// The R7 and R7T on the second protocol generation: the generation's printer (connection
// information, page counter, copy count and copies counted as printed) with the R7's pieces:
// - the blank-top count (0x1E, answered [1]): the page is rebuilt with that many blank rows on
//   top;
// - the job's printed and total counts (0x05, 4 bytes, answered [1]), kept in totals();
// - label type 6 only, answered 0x33; print mode (0x2C) 1 or 2; any density;
// - every answer but the label type's in an open code (today the generation's: + 0x10, the page
//   end + 1);
// - the status answer of 24 data bytes with cover, paper and RFID at data bytes 17-19;
// - a page without any dot is counted by the printer's unasked reports (0xE0, the page counter
//   in data bytes 0-1): the first 100 ms after its page end, then one every 150 ms, in the
//   profile's reportForm (single, pair, split, noise, error ...); its copies raise the counter
//   at once;
// - the cancel (0xDA 01) is not answered.
class SimR7V2Dialect : public SimGen2Dialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
    void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) override;

private:
    Answer r7PageEnd(SimFirmware& fw, const SimFrame& f);

    std::vector<int> m_totals;
    int m_blankTop = 0;  // the count for the page under way
    SimCopyReports m_reports;
};

}  // namespace qvsim
