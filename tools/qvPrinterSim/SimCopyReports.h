#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// The copy reports of a printer that prints a page's copies itself: after a page end it sends
// one report 0xE0 per copy, unasked, every interval, with a page number that keeps rising from
// page to page (data bytes 0-1) and, for a label with an EPC, the EPC's 12 bytes after it. The
// form says how the reports travel. A cancel lets the copy under way be reported and no other.
class SimCopyReports {
public:
    enum class Form {
        Single,  // one report a write
        Pair,    // two reports in one write
        Split,   // each report in two writes, half an interval apart
        Noise,   // bytes that form no frame before each report
        Repeat,  // after the last copy, its report again every interval, for ever
        Reset,   // a reset frame 0xC6 half an interval before each report
        Error,   // an error report 0xDB (status 3) in place of the second copy's, and nothing more
        None,    // no report at all
    };
    static std::optional<Form> parseForm(const std::string& name);
    static const char* formNames();  // for usage texts

    static constexpr uint8_t kReport = 0xE0;
    static constexpr size_t kEpcBytes = 12;

    // A page of `copies` copies has ended at nowMs; epc: its 12 bytes, or empty. The first
    // report comes firstMs after nowMs (0: one interval after it).
    void begin(int copies, const Bytes& epc, Form form, uint32_t intervalMs, uint64_t nowMs, uint32_t firstMs = 0);
    // The copy under way is still reported; nothing after it.
    void cancel();
    void tick(uint64_t nowMs, std::vector<Bytes>& out);
    // The page number of the next report.
    int nextPageNumber() const { return m_nextPage; }
    // The printer's page numbers go on from n (its page counter, where it keeps one).
    void setNextPageNumber(int n) { m_nextPage = n; }

    static Bytes report(int pageNumber, const Bytes& epc);

private:
    struct Due {
        uint64_t atMs;
        Bytes bytes;
        bool copy;         // this write reports a copy (the first write of a split one)
        bool tail = false; // the second write of a split report
    };
    std::deque<Due> m_due;
    Bytes m_repeat;  // the report said again and again (Repeat form), empty: none
    uint32_t m_repeatMs = 0;
    uint64_t m_repeatAt = 0;
    int m_nextPage = 1;
};

}  // namespace qvsim
