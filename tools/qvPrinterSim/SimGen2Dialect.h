#pragma once
#include "tools/qvPrinterSim/SimDialect.h"

namespace qvsim {

// The second protocol generation (K6T, V9 and K40 answering generation 2 to the handshake):
// the page size carries height and width and the bitmap rows are checked against that width;
// a page counter (0xA3) rises with every page end and starts again at 0 with every print start
// (a profile may keep it instead);
// the label type is answered 0x33 and a refused speed 0x32; the status answer has 24 data bytes
// in the model's layout; 0xDC type 3 gives the connection information. Every other answer's code
// is open (the profile's answer-code option, openAnswerCode): today the page commands + 1, the
// page counter, the settings and the generation's other commands + 0x10.
// A page that came with a copy count (0x15) is printed that many times by the printer itself:
// after its page end the counter rises once per copy, every copyIntervalMs (through the clock
// seam), up to stallAfterCopies of them; a cancel (0xDA 01) lets the copy under way finish and
// no other. A page without a copy count is one copy, counted at its page end. A model whose
// printer shows its copies in steps (countCopies' step) raises the counter by a step every step
// intervals, and a cancel lets the step under way finish.
class SimGen2Dialect : public SimDialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
    void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) override;

protected:
    // The answer of a setting or service command of this generation: status 1, or 0 for a
    // refusal, in an open code (today the command + 0x10).
    static SimFirmware::Reply acknowledged(const SimFirmware& fw, uint8_t command);
    Answer pageSize(SimFirmware& fw, const SimFrame& f);
    Answer bitmapRow(SimFirmware& fw, const SimFrame& f);
    Answer pageEnd(SimFirmware& fw, const SimFrame& f);
    Answer pageCounter(SimFirmware& fw, const SimFrame& f);
    Answer status(SimFirmware& fw, const SimFrame& f);
    Answer basicInfo(SimFirmware& fw, const SimFrame& f);
    Answer setting(SimFirmware& fw, const SimFrame& f);
    // A page has ended: its copies are counted, at once or as they are printed, `step` of them
    // at a time.
    void countCopies(SimFirmware& fw, int step = 1);
    // The copy (or step) under way is finished and counted; no further copy is printed.
    void cancelCopies();
    // The time between two steps of the counter (through the clock seam).
    uint32_t stepMs(const SimProfile& p) const;

    int m_width = 0;     // dots, from the page size
    int m_counter = 0;   // copies printed since the print start (or, kept, ever)
    bool m_counterKept = false;  // the profile's kept counter has been taken over
    int m_nextTag = 1;   // the tag record the next 0x52 [01] gets
    int m_copies = 0;    // the copy count of the page under way (0x15); 0: none given
    int m_copiesDue = 0;  // copies of ended pages still to be printed
    int m_pageCopies = 0;  // copies of the last page counted so far
    int m_step = 1;        // copies the counter shows at once
    uint64_t m_nextCopyMs = 0;
};

}  // namespace qvsim
