/*
 * Handles the commands that differ from the second-generation base class and passes the others to
 * it. Totals, density, label type and print mode are stored and answered at once, while the
 * blank-top count waits for the page end. There the page is finished and its copies take one of
 * two routes: a page with dots goes through the inherited countCopies, a blank one through
 * m_reports. Both routes can have output waiting, so tick serves both and a cancel stops both.
 */
#include "tools/qvPrinterSim/SimR7V2Dialect.h"

#include <algorithm>

#include "platform/Clock.h"
#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

// 24 data bytes; cover, paper and RFID at data bytes 17-19 (reply bytes 21-23), no power.
constexpr StatusLayout kR7V2Status = {24, 21, -1, 22, 23};
constexpr uint32_t kFirstReportMs = 100;
constexpr uint32_t kReportIntervalMs = 150;

// Status 1 when ok, else 0, in the answer code of r.
SimFirmware::Reply answeredWith(const SimFirmware::Reply& r, bool ok) { return {ok ? r.answer : r.refusal, r.refusal}; }

// The label type's answer, in the code the protocol names.
SimFirmware::Reply labelTypeAnswer() { return {SimFrame::build(0x33, {1}), SimFrame::build(0x33, {0})}; }

}  // namespace

SimDialect::Answer SimR7V2Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x03:
        // Leaves the switch rather than returning, so the base class still handles the command
        // after the reset.
        m_blankTop = 0;
        break;
    case 0x1E:
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_blankTop = be16(f.data, 0);
        return Answer::with(acknowledged(fw, f.command));
    case 0x05:
        if (f.data.size() != 4) return Answer::with(fw.noSupport(f.command));
        m_totals.push_back(be16(f.data, 0));
        m_totals.push_back(be16(f.data, 2));
        return Answer::with(acknowledged(fw, f.command));
    case 0x21:
        if (f.data.size() != 1) return Answer::with(fw.noSupport(f.command));
        fw.profile().density = f.data[0];
        return Answer::with(acknowledged(fw, f.command));
    case 0x23: {
        const bool ok = f.data.size() == 1 && f.data[0] == 6;
        if (ok) fw.profile().labelType = 6;
        return Answer::with(answeredWith(labelTypeAnswer(), ok));
    }
    case 0x2C: {
        const bool ok = f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2);
        if (ok) fw.profile().printMode = f.data[0];
        return Answer::with(answeredWith(acknowledged(fw, f.command), ok));
    }
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kR7V2Status));
        break;
    case 0xE3:
        return r7PageEnd(fw, f);
    case 0xDA:
        // Comparing whole vectors refuses a wrong length as well as a wrong value.
        if (f.data != Bytes{0x01}) return Answer::with(fw.noSupport(f.command));
        cancelCopies();
        m_reports.cancel();
        return Answer::silent();
    default:
        break;
    }
    return SimGen2Dialect::handle(fw, f);
}

SimDialect::Answer SimR7V2Dialect::r7PageEnd(SimFirmware& fw, const SimFrame& f) {
    auto page = fw.closePage();
    if (!page) return SimGen2Dialect::handle(fw, f);  // the generic printer notes the stray page end
    // A page with no data at all also counts as blank, because all_of is true for an empty range.
    const bool blank = std::all_of(page->data.begin(), page->data.end(), [](uint8_t b) { return b == 0; });
    if (m_blankTop > 0) {
        page->data.insert(page->data.begin(), size_t(m_blankTop) * page->bytesPerRow, 0);
        page->rows += m_blankTop;
    }
    fw.addPage(std::move(*page));
    if (!blank) {
        countCopies(fw, fw.profile().reportForm == "pair" ? 2 : 1);
    } else {
        // The printer reports each copy of a page without a dot itself, numbered on from its
        // page counter.
        const SimProfile& p = fw.profile();
        // A copy count of zero or below still yields one report.
        const int copies = m_copies > 0 ? m_copies : 1;
        // A form name that doesn't parse falls back to single reports.
        const auto form = SimCopyReports::parseForm(p.reportForm).value_or(SimCopyReports::Form::Single);
        // The number is taken before the counter is raised below. With the counter at 41 and three
        // copies, reports are numbered from 42 and the counter ends at 44.
        m_reports.setNextPageNumber(m_counter + 1);
        m_reports.begin(copies, {}, form, platform::Clock::scaled(kReportIntervalMs), platform::Clock::tickMs(),
                        platform::Clock::scaled(kFirstReportMs));
        // The counter is kept to 16 bits: 65534 plus 3 copies becomes 1.
        m_counter = (m_counter + copies) & 0xFFFF;
    }
    return Answer::with(fw.acknowledgeOpen(f.command, static_cast<uint8_t>(f.command + 1)));
}

void SimR7V2Dialect::tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) {
    // The base class's output for this tick is queued ahead of the blank-page reports.
    SimGen2Dialect::tick(fw, nowMs, out);
    m_reports.tick(nowMs, out);
}

}  // namespace qvsim
