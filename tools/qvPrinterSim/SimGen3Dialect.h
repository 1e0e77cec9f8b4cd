#pragma once
#include <deque>

#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The third protocol generation (K40, K6T, V9 and K805 answering generation 3 or later to the
// handshake). The printer paces the host: it reports its hardware information (0xA5: the
// longest page it prints in one pass with a copy count, and the ready level the host waits
// for) and a page status (0xA3: copies printed since the print start, the ready level and a
// status byte). The page size (0x13) carries height, width and copy count; the row frames are
// answered (D3 [row, 01]) where a run ends a 200-row block or the page. After a page end the
// printer prints the page's copies one by one, a copy every copyMs (through the clock seam),
// counting each; a print start (0x01) sets the count to 0, a print end (0xF3) drops what is
// still to print. Settings are kept for the basic-information answers. The status answer (0xDC)
// is the K40 family's (cover, power, paper and RFID status at data bytes 9 to 12; K6T and V9: 13
// data bytes, cover and power at 8 and 9). The roll's tag records, usage counters and RFID record
// come from SimConsumables; the service commands are acknowledged (status 1) and recorded; the
// firmware update is the generic printer's (CRC path).
// Every answer whose code the protocol leaves open takes the profile's answer-code option (today:
// the page, pacing and resume commands and the update start + 1, the settings, photocell and
// service commands + 0x10); the label type's 0x33 and the paper's 0x8F stay as named.
class SimGen3Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
    void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) override;

    static constexpr uint8_t kPageStatus = 0xA3;
    static constexpr uint8_t kHardwareInfo = 0xA5;

private:
    Answer printStart(SimFirmware& fw, const SimFrame& f);
    Answer pageSize(SimFirmware& fw, const SimFrame& f);
    Answer rows(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);
    Answer printEnd(SimFirmware& fw, const SimFrame& f);
    Answer pageStatus(SimFirmware& fw, const SimFrame& f);
    Answer hardwareInfo(SimFirmware& fw, const SimFrame& f);
    Answer status(SimFirmware& fw, const SimFrame& f);
    Answer basicInfo(SimFirmware& fw, const SimFrame& f);
    Answer setting(SimFirmware& fw, const SimFrame& f);
    // The status byte of the page status: a fault's, else the cover (1) or the paper (2).
    uint8_t printerStatus(SimFirmware& fw) const;

    int m_width = 0;       // dots, from the page size
    int m_copies = 1;      // copies of the open page, from the page size
    int m_counter = 0;     // copies printed since the print start (16 bits on the wire)
    std::deque<int> m_toPrint;  // copies still to print, one entry per page end
    uint64_t m_nextCopyAt = 0;  // when the copy being printed is done (0: none started)
};

}  // namespace qvsim
