/*
 * Turns the end of a page into a timed queue of writes, which the caller drains by calling tick
 * with the current time. begin lays out the whole schedule at once, shaped by the form, and cancel
 * trims what has not gone out. Entries must stay in time order because tick looks only at the
 * front. Page numbers run on across pages.
 */
#include "tools/qvPrinterSim/SimCopyReports.h"

#include <algorithm>
#include <utility>

namespace qvsim {
namespace {

const std::pair<const char*, SimCopyReports::Form> kForms[] = {
    {"single", SimCopyReports::Form::Single}, {"pair", SimCopyReports::Form::Pair},
    {"split", SimCopyReports::Form::Split},   {"noise", SimCopyReports::Form::Noise},
    {"repeat", SimCopyReports::Form::Repeat}, {"reset", SimCopyReports::Form::Reset},
    {"error", SimCopyReports::Form::Error},   {"none", SimCopyReports::Form::None},
};

// Bytes that never make a frame, a lone head byte among them.
const Bytes kNoise = {0x00, 0x55, 0x13, 0xAA, 0x7F};
constexpr uint8_t kErrorStatus = 3;

}  // namespace

std::optional<SimCopyReports::Form> SimCopyReports::parseForm(const std::string& name) {
    for (auto [text, form] : kForms)
        if (name == text) return form;
    return std::nullopt;
}

const char* SimCopyReports::formNames() { return "single pair split noise repeat reset error none"; }

Bytes SimCopyReports::report(int pageNumber, const Bytes& epc) {
    Bytes d = {static_cast<uint8_t>(pageNumber >> 8), static_cast<uint8_t>(pageNumber)};
    // An EPC of any other length is left out whole, leaving just the page number.
    if (epc.size() == kEpcBytes) d.insert(d.end(), epc.begin(), epc.end());
    return SimFrame::build(kReport, d);
}

void SimCopyReports::begin(int copies, const Bytes& epc, Form form, uint32_t intervalMs, uint64_t nowMs,
                           uint32_t firstMs) {
    // A new page drops whatever the previous one still had queued, but m_nextPage carries on.
    m_due.clear();
    m_repeat.clear();
    const uint64_t half = std::max<uint32_t>(intervalMs / 2, 1);
    for (int i = 1; i <= copies && form != Form::None; ++i) {
        // With nowMs 1000 and an interval of 200, copies fall due at 1200, 1400 and 1600; a
        // firstMs of 50 makes that 1050, 1250 and 1450.
        const uint64_t at = nowMs + (firstMs ? firstMs : intervalMs) + uint64_t(i - 1) * intervalMs;
        if (form == Form::Error && i == 2) {
            m_due.push_back({at, SimFrame::build(0xDB, {kErrorStatus}), false});
            break;
        }
        const Bytes r = report(m_nextPage++, epc);
        switch (form) {
        case Form::Pair:
            // An even copy joins the write queued for the odd one before it and delays that write
            // to its own time. An odd last copy goes alone.
            if (i % 2 == 0) {
                m_due.back().atMs = at;
                m_due.back().bytes.insert(m_due.back().bytes.end(), r.begin(), r.end());
            } else {
                m_due.push_back({at, r, true});
            }
            break;
        case Form::Split: {
            // Four header bytes and one data byte go first, so the cut falls between the two page
            // number bytes.
            const auto cut = r.begin() + 5;
            m_due.push_back({at, Bytes(r.begin(), cut), true});
            m_due.push_back({at + half, Bytes(cut, r.end()), false, true});
            break;
        }
        case Form::Noise: {
            Bytes b = kNoise;
            b.insert(b.end(), r.begin(), r.end());
            m_due.push_back({at, b, true});
            break;
        }
        case Form::Reset:
            m_due.push_back({at - half, SimFrame::build(0xC6, {0x01}), false});
            m_due.push_back({at, r, true});
            break;
        default:
            m_due.push_back({at, r, true});
            break;
        }
        if (form == Form::Repeat && i == copies) {
            m_repeat = r;
            m_repeatMs = intervalMs;
            m_repeatAt = at + intervalMs;
        }
    }
}

void SimCopyReports::cancel() {
    m_repeat.clear();
    // Keep the writes up to the first copy still to come, and the rest of a split one.
    auto it = std::find_if(m_due.begin(), m_due.end(), [](const Due& d) { return d.copy; });
    // With no copy left to start, the queue stays as it is, so the second half of a split report
    // already begun still goes out.
    if (it == m_due.end()) return;
    ++it;
    while (it != m_due.end() && it->tail) ++it;
    m_due.erase(it, m_due.end());
}

void SimCopyReports::tick(uint64_t nowMs, std::vector<Bytes>& out) {
    // A late tick releases every overdue write, each as its own entry in out.
    while (!m_due.empty() && m_due.front().atMs <= nowMs) {
        out.push_back(std::move(m_due.front().bytes));
        m_due.pop_front();
    }
    if (!m_repeat.empty() && m_due.empty() && m_repeatAt <= nowMs) {
        out.push_back(m_repeat);
        // Counted from now rather than from the missed time, so a late tick sends one repeat and
        // not a burst.
        m_repeatAt = nowMs + std::max<uint32_t>(m_repeatMs, 1);
    }
}

}  // namespace qvsim
