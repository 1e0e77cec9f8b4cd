/*
 * Runs the page job on top of SimGen2Dialect, which gets the commands without a case here and is
 * also called from some that have one. The EPC is kept here, while the copy count is the base's
 * member and 0x15 is left to the base. Rows are stored as they arrive; the page end keeps the page
 * with both values and sets the base's copy counting going, which 0xDA can cancel.
 */
#include "tools/qvPrinterSim/SimK52V2Dialect.h"

#include "tools/qvPrinterSim/SimConsumables.h"
#include "tools/qvPrinterSim/SimK52Page.h"

namespace qvsim {
namespace {

bool anyByte(uint8_t) { return true; }
bool density(uint8_t v) { return v >= 1 && v <= 15; }
bool labelType(uint8_t v) { return v == 1 || v == 2 || v == 5; }
bool oneOrTwo(uint8_t v) { return v == 1 || v == 2; }

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

SimFirmware::Reply answered(uint8_t code) { return {SimFrame::build(code, {1}), SimFrame::build(code, {0})}; }

constexpr uint8_t kEpcRefusal = 0x71;  // the one code an EPC refusal counts in

}  // namespace

// Both frames are built before the value is judged, so acceptance and refusal come from the same
// reply. An int is used for named because -1 lies outside the codes 0 to 255. A refusal leaves the
// profile unchanged.
SimDialect::Answer SimK52V2Dialect::setting(SimFirmware& fw, const SimFrame& f, uint8_t SimProfile::*field,
                                           bool (*takes)(uint8_t), int named) {
    const SimFirmware::Reply r = named >= 0 ? answered(static_cast<uint8_t>(named)) : acknowledged(fw, f.command);
    if (f.data.size() != 1 || !takes(f.data[0])) return Answer::with({r.refusal, {}});
    fw.profile().*field = f.data[0];
    return Answer::with(r);
}

SimDialect::Answer SimK52V2Dialect::rows(SimFirmware& fw, const SimFrame& f) {
    const bool bitmap = f.command == 0x85;
    // Checked before any byte is read: a bitmap row needs its six header bytes, a blank run is
    // exactly a two-byte row number and a count.
    if (bitmap ? f.data.size() < 6 : f.data.size() != 3) return Answer::pass();  // listed as malformed there
    if (bitmap) SimGen2Dialect::handle(fw, f);  // the row's length against the page width
    const int row = be16(f.data, 0);
    const int count = bitmap ? f.data[5] : f.data[2];
    Bytes bytes;
    if (bitmap) {
        bytes.assign(f.data.begin() + 6, f.data.end());
        k52page::checkDotCount(fw, f);
    }
    // A blank run has no dots to hand over, hence the null pointer.
    if (!fw.storeRows(bitmap ? "bitmap row" : "blank run", row, count, bitmap ? &bytes : nullptr))
        return Answer::silent();
    const int end = row + count;
    const bool lastRun = end == fw.pageHeight();
    // The last run is tested apart because a page seldom ends on a window mark. With windows of
    // 200 rows and a page of 450, the runs ending at 200, 400 and 450 are answered, naming rows
    // 199, 399 and 449.
    if ((end % SimFirmware::kWindowRows == 0 || lastRun) && !fw.profile().pauseOnlyWhenAsked)
        return Answer::with(SimFirmware::pause(end - 1));
    return Answer::silent();
}

SimDialect::Answer SimK52V2Dialect::pageEnd(SimFirmware& fw, const SimFrame& f) {
    const SimFirmware::Reply ended = fw.acknowledgeOpen(f.command, static_cast<uint8_t>(f.command + 1));
    // Without an open page the end is still answered, but no copies are counted.
    if (!k52page::keep(fw, m_copies, m_epc)) return Answer::with(ended);
    // A copy count of 0 prints nothing; the "pair" form shows the copies two at a time.
    if (m_copies > 0) countCopies(fw, fw.profile().reportForm == "pair" ? 2 : 1);
    return Answer::with(ended);
}

SimDialect::Answer SimK52V2Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    // Tested before the switch, so a block frame whose command equals one of the codes below
    // changes nothing here.
    if (f.block) return Answer::pass();
    switch (f.command) {
    case 0x03: {
        // The base goes first, so the copy count of 1 set afterwards is the one that stands.
        const Answer a = SimGen2Dialect::handle(fw, f);
        m_copies = 1;  // a page without a copy count is printed once, like any other copy
        m_epc.clear();
        return a;
    }
    case 0x70:
        m_epc = f.data;
        // Only the accepted frame of the open reply is used; the refusal is built apart, since its
        // code is fixed.
        return Answer::with({fw.acknowledgeOpen(f.command, kEpcRefusal).answer, SimFrame::build(kEpcRefusal, {0})});
    case 0x84:
    case 0x85:
        return rows(fw, f);
    case 0xE3:
        return pageEnd(fw, f);
    case 0xDA:
        // With cancelIgnored the counting runs on, and the host gets no answer either way.
        if (!fw.profile().cancelIgnored) cancelCopies();
        return Answer::silent();
    case 0x21: return setting(fw, f, &SimProfile::density, density);
    case 0x23: return setting(fw, f, &SimProfile::labelType, labelType, 0x33);
    case 0x2C: return setting(fw, f, &SimProfile::printMode, oneOrTwo);
    case 0x2D: return setting(fw, f, &SimProfile::material, anyByte, 0x3D);
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kK52Status));
        return SimGen2Dialect::handle(fw, f);
    default:
        return SimGen2Dialect::handle(fw, f);
    }
}

}  // namespace qvsim
