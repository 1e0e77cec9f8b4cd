/*
 * Runs a page job and its settings on top of SimK40Dialect, which gets the commands that have no
 * case here. A page's copy count (0x15) and EPC (0x70) are collected in members, rows are stored
 * as they come, and the page end keeps the page and starts the copy reports, which tick() then
 * gives out as time passes. Since 0x03 resets count and EPC, both must arrive after it and before
 * 0xE3 to belong to the page.
 */
#include "tools/qvPrinterSim/SimK52Dialect.h"

#include "platform/Clock.h"
#include "tools/qvPrinterSim/SimConsumables.h"
#include "tools/qvPrinterSim/SimK52Page.h"

namespace qvsim {
namespace {

bool anyByte(uint8_t) { return true; }
bool k52LabelType(uint8_t v) { return v == 1 || v == 2 || v == 5; }
bool oneOrTwo(uint8_t v) { return v == 1 || v == 2; }
bool upToFive(uint8_t v) { return v <= 5; }

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

}  // namespace

SimDialect::Answer SimK52Dialect::bitmapRow(SimFirmware& fw, const SimFrame& f) {
    // The base's return value is dropped: for a row it is pass(), and the answer is decided below.
    SimK40Dialect::handle(fw, f);  // the row's length against the page width
    if (f.data.size() < 6) return Answer::pass();
    k52page::checkDotCount(fw, f);
    const int row = be16(f.data, 0);
    const Bytes bytes(f.data.begin() + 6, f.data.end());
    // Rows that storeRows() turns down get no pause answer, even at a window's end.
    if (!fw.storeRows("bitmap row", row, f.data[5], &bytes)) return Answer::silent();
    // Byte 5 is the number of page rows the frame covers, so end is the first row after it. With
    // windows of 200 rows, row 198 with a count of 2 ends at 200 and the pause names row 199.
    const int end = row + f.data[5];
    if (end % SimFirmware::kWindowRows == 0 && !fw.profile().pauseOnlyWhenAsked)
        return Answer::with(SimFirmware::pause(end - 1));
    return Answer::silent();
}

SimDialect::Answer SimK52Dialect::pageEnd(SimFirmware& fw, const SimFrame& f) {
    const SimFirmware::Reply ack = fw.acknowledgeOpen(f.command, 0xE4);
    // A page end with no page open is still acknowledged, but no copy reports are started for it.
    if (!k52page::keep(fw, m_copies, m_epc)) return Answer::with(ack);
    const auto& p = fw.profile();
    // A form name that parseForm() does not know counts as Single.
    const auto form = SimCopyReports::parseForm(p.reportForm).value_or(SimCopyReports::Form::Single);
    m_reports.begin(m_copies, m_epc, form, platform::Clock::scaled(p.copyIntervalMs), platform::Clock::tickMs());
    return Answer::with(ack);
}

void SimK52Dialect::tick(SimFirmware&, uint64_t nowMs, std::vector<Bytes>& out) { m_reports.tick(nowMs, out); }

SimDialect::Answer SimK52Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x21:
        // Any value is taken, yet setting() still refuses a frame that does not hold exactly one
        // byte.
        return setting(fw, f, fw.acknowledgeOpen(f.command, 0x22), &SimProfile::density, anyByte);
    case 0x23:
        return setting(fw, f, named(0x33), &SimProfile::labelType, k52LabelType);
    case 0x2C:
        return setting(fw, f, fw.acknowledgeOpen(f.command, 0x3C), &SimProfile::printMode, oneOrTwo);
    case 0x2D:
        return setting(fw, f, named(0x3D), &SimProfile::material, anyByte);
    case 0x8E:
        return setting(fw, f, named(0x8F), &SimProfile::paper, upToFive);
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kK52Status));
        return Answer::pass();
    case 0x03:
        m_copies = 1;
        m_epc.clear();
        return SimK40Dialect::handle(fw, f);
    case 0x70: {
        // Written in any code; a refusal counts only in 0x71.
        m_epc = f.data;
        SimFirmware::Reply r = fw.acknowledgeOpen(f.command, 0x71);
        r.refusal = named(0x71).refusal;
        return Answer::with(r);
    }
    case 0x15:
        // The count is two bytes, high byte first: 00 03 asks for 3 copies. Any other length
        // leaves the former count standing.
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_copies = be16(f.data, 0);
        return Answer::with(fw.acknowledgeOpen(f.command, 0x16));
    case 0x85:
        return bitmapRow(fw, f);
    case 0xE3:
        return pageEnd(fw, f);
    case 0xDA:
        m_reports.cancel();
        return Answer::silent();
    case 0x22:  // no speed setting
        return Answer::with(fw.noSupport(f.command));
    default:
        return SimK40Dialect::handle(fw, f);
    }
}

}  // namespace qvsim
