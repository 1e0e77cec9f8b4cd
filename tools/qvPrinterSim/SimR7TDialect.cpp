/*
 * Builds on the R7 handler by answering some commands itself and handing the others down, and adds
 * copy reports that go out unasked. The page end turns the current copy count into a schedule held
 * in m_due, m_sent and m_nextMs. Later tick calls work that schedule off, usually one report per
 * pace, in the way the profile's reports setting asks. The cancel command empties the schedule
 * from the handler's side. A page's copy count therefore has to arrive after its 0x03, which
 * resets it to 1, and before its page end.
 */
#include "tools/qvPrinterSim/SimR7TDialect.h"

#include <algorithm>

#include "platform/Clock.h"

namespace qvsim {
namespace {

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

const Bytes kNoise = {0x11, 0x55, 0x22, 0xAA, 0x33};

}  // namespace

Bytes SimR7TDialect::report(int count) {
    Bytes data = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    // Count 2 gives the data 00 02 followed by A0 to AB, 14 bytes in all; count 3 gives just 00
    // 03.
    if (count % 2 == 0)
        for (uint8_t i = 0; i < 12; ++i) data.push_back(static_cast<uint8_t>(0xA0 + i));
    return SimFrame::build(0xE0, data);
}

SimDialect::Answer SimR7TDialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x13:
        if (f.data.size() != 4) {
            fw.problem("page size of " + std::to_string(f.data.size()) + " bytes");
            return Answer::with(fw.noSupport(f.command));
        }
        // Only the height in bytes 0-1 is used; bytes 2-3 just have to be present.
        fw.setPageHeight(be16(f.data, 0));
        return Answer::with(fw.acknowledgeOpen(f.command, 0x14));
    case 0x15:
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_copies = be16(f.data, 0);
        m_copyCounts.push_back(m_copies);
        return Answer::with(fw.acknowledgeOpen(f.command, 0x16));
    case 0x05:
        if (f.data.size() != 4) return Answer::with(fw.noSupport(f.command));
        m_totals.push_back(be16(f.data, 0));
        m_totals.push_back(be16(f.data, 2));
        return Answer::with(fw.acknowledgeOpen(f.command, 0x06));
    case 0x2C: {
        const bool ok = f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2);
        if (ok) fw.profile().printMode = f.data[0];
        const SimFirmware::Reply r = fw.acknowledgeOpen(f.command, 0x2D);
        // A wrong mode leaves the profile as it was and sends the refusal in place of the answer.
        return Answer::with({ok ? r.answer : r.refusal, r.refusal});
    }
    case 0x03:
        m_copies = 1;
        return SimR7Dialect::handle(fw, f);
    case 0x40:
        // The R7T's serial number has five bytes from firmware 2.0 on.
        if (f.data.size() == 1 && f.data[0] == 11 && fw.profile().firmware[0] >= 2) {
            const Bytes& s = fw.profile().serial;
            return Answer::with({SimFrame::build(0x4B, Bytes(s.begin(), s.begin() + std::min<size_t>(5, s.size()))), {}});
        }
        return SimR7Dialect::handle(fw, f);
    case 0xE3: {
        // A page end with no page open (the host asking again after a late answer) prints nothing.
        const bool closesAPage = fw.inPage();
        // pageEnd closes the page, so inPage() has to be asked before this call.
        Answer a = pageEnd(fw, f);
        // Leaving here keeps the schedule of the previous page running instead of starting its
        // reports over.
        if (!closesAPage) return a;
        // The copies are printed from here; the first report comes one pace after the page end.
        m_due = m_copies;
        m_sent = 0;
        m_noise = false;
        m_nextMs = platform::Clock::tickMs() + platform::Clock::scaled(fw.profile().reportPaceMs);
        return a;
    }
    case 0xDA:
        if (f.data.size() == 1 && f.data[0] == 1) {
            ++m_cancels;
            // Lowering the target to what was sent leaves nothing due. If a split report is half
            // out, its second half is dropped too.
            m_due = m_sent;
            m_tail.reset();
            m_noise = false;
            return Answer::silent();
        }
        return Answer::with(fw.noSupport(f.command));
    default:
        return SimR7Dialect::handle(fw, f);
    }
}

void SimR7TDialect::tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) {
    using R = SimProfile::Reports;
    const SimProfile& p = fw.profile();
    // The waiting half goes out before anything new. While it is still held back, the check below
    // blocks further reports, so two frames can't interleave.
    if (m_tail && nowMs >= m_tailMs) {
        out.push_back(*m_tail);
        m_tail.reset();
    }
    // Once switched on, the noise goes out on each tick until a page end that closes a page, or a
    // cancel.
    if (m_noise) out.push_back(kNoise);
    if (m_sent >= m_due || nowMs < m_nextMs || m_tail) return;
    m_nextMs = nowMs + platform::Clock::scaled(p.reportPaceMs);
    switch (p.reports) {
    case R::Withheld:
        m_due = m_sent;
        return;
    case R::ErrorAmong:
        // The error replaces the second report and ends the series. A one-copy page gets its
        // normal report and no error, since nothing is due by then.
        if (m_sent == 1) {
            out.push_back(SimFrame::build(0xDB, {p.reportError}));
            m_due = m_sent;
            return;
        }
        break;
    case R::EndlessNoise:
        out.push_back(report(++m_sent));
        m_due = m_sent;
        m_noise = true;
        return;
    case R::TwoInOneWrite: {
        Bytes b = report(++m_sent);
        // Three copies travel as reports 1 and 2 in one write, then 3 alone.
        if (m_sent < m_due) {
            const Bytes second = report(++m_sent);
            b.insert(b.end(), second.begin(), second.end());
        }
        out.push_back(b);
        return;
    }
    case R::SplitFrames: {
        const Bytes b = report(++m_sent);
        const auto half = b.begin() + static_cast<std::ptrdiff_t>(b.size() / 2);
        out.emplace_back(b.begin(), half);
        m_tail = Bytes(half, b.end());
        // Half a pace puts the second half ahead of the next report's time, which was set a full
        // pace from now.
        m_tailMs = nowMs + platform::Clock::scaled(p.reportPaceMs / 2);
        return;
    }
    case R::NoiseBetween:
        out.push_back(kNoise);
        break;
    case R::Normal:
        break;
    }
    out.push_back(report(++m_sent));
}

}  // namespace qvsim
