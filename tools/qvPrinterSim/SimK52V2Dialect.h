#pragma once
#include "tools/qvPrinterSim/SimGen2Dialect.h"

namespace qvsim {

// The K52 family (K52, K52U, W615, W615U) on the second generation, over the generation's
// answers: density 1 to 15, label types 1, 2 and 5 (answer 0x33), material any byte (0x3D),
// print mode 1 or 2 (an open code, today 0x3C), each kept so that the basic-info answers report
// it; the 24-byte status answer (ready byte at data 10, cover, power, paper and RFID at data
// 15-18). Its page job: the page goes out once with its copy count (0x15) and, on the RFID models,
// its EPC (0x70, answered [1] in an open code, today 0x71; a refusal is 0x71 [0]); a bitmap row
// carries the row's whole dot count; the printer
// answers with its pause answer at 200-row marks and at the page's last run. After a page end the
// generation's page counter (0xA3) counts the copies (the "pair" report form raises it by two
// every other interval), and a cancel (0xDA, no answer) lets the copy under way be counted and no
// later one. Each page is kept once, with its copy count and EPC.
class SimK52V2Dialect : public SimGen2Dialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;

private:
    Answer rows(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);
    // A setting kept in field when takes(value); answered in the code named (-1: an open one).
    Answer setting(SimFirmware& fw, const SimFrame& f, uint8_t SimProfile::*field, bool (*takes)(uint8_t),
                   int named = -1);

    Bytes m_epc;
};

}  // namespace qvsim
