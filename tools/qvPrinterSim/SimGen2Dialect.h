#pragma once
#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The second protocol generation (K6T, V9 and K40 answering generation 2 to the handshake):
// the page size carries height and width and the bitmap rows are checked against that width;
// a page counter (0xA3) rises with every page end and starts again at 0 with every print start;
// settings are answered with command + 0x10; the status answer has 24 data bytes in the
// model's layout; 0xDC type 3 gives the connection information; the other commands of the
// generation are acknowledged (command + 0x10, status 1).
class SimGen2Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

private:
    Answer pageSize(SimFirmware& fw, const SimFrame& f);
    Answer bitmapRow(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);
    Answer pageCounter(const SimFrame& f);
    Answer status(SimFirmware& fw, const SimFrame& f);
    Answer basicInfo(SimFirmware& fw, const SimFrame& f);
    Answer setting(SimFirmware& fw, const SimFrame& f);

    int m_width = 0;     // dots, from the page size
    int m_counter = 0;   // pages ended since the print start
    int m_nextTag = 1;   // the tag record the next 0x52 [01] gets
};

}  // namespace qvsim
