#pragma once
#include <optional>

#include "tools/qvPrinterSim/SimR7Dialect.h"

namespace qvsim {

// The first-generation R7T (type code 0x0401, or an R7 from firmware 3.0 on): the R7's printer
// that prints the copies itself. Each page arrives once, with its copy count (0x15); after the
// page end the printer reports each copy unasked (0xE0, the page's running count in data bytes
// 0-1; every second report carries 14 data bytes), paced by the profile's reportPaceMs through
// the clock seam and spoiled as its `reports` says. The cancel (0xDA 01) ends printing and
// reporting, unanswered. Page size 4 bytes (height, width); totals (0x05) 4 bytes, kept as two
// entries of totals(); print mode (0x2C) 1 or 2.
class SimR7TDialect : public SimR7Dialect {
public:
    Answer handle(SimFirmware& fw, const SimFrame& frame) override;
    void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) override;

    // Copy counts the host asked for (0x15), in order.
    const std::vector<int>& copyCounts() const { return m_copyCounts; }
    // Cancels the printer took.
    int cancels() const { return m_cancels; }

private:
    static Bytes report(int count);

    std::vector<int> m_copyCounts;
    int m_copies = 1;  // of the page under way
    int m_due = 0;     // reports still to come are m_due - m_sent
    int m_sent = 0;
    uint64_t m_nextMs = 0;
    bool m_noise = false;
    std::optional<Bytes> m_tail;  // the second half of a split report
    uint64_t m_tailMs = 0;
    int m_cancels = 0;
};

}  // namespace qvsim
