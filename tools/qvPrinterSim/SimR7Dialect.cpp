/*
 * Answers the host's command frames for one simulated printer by switching on the command code; a
 * code without a case of its own goes back as pass(). State carries over between frames: 0x03
 * clears the blank-top count, 0x1E sets it, and the page end adds that many empty rows above the
 * finished page. Rows sent as dot positions are turned into bitmap bytes and handed to the
 * firmware object's putRows, which also supplies the reply if there is one.
 */
#include "tools/qvPrinterSim/SimR7Dialect.h"

#include <algorithm>
#include <string>

#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

// Reads two bytes without a bounds check, so callers test the data size first.
int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

}  // namespace

SimDialect::Answer SimR7Dialect::positionRow(SimFirmware& fw, const SimFrame& f) {
    // Six header bytes come first: row in 0-1, dot count in 2-4, and byte 5, which goes to
    // putRows. Two bytes per position follow, so 10 data bytes hold two positions and 9 are
    // refused.
    if (f.data.size() < 6 || (f.data.size() - 6) % 2 != 0) {
        fw.problem("position row with " + std::to_string(f.data.size()) + " data bytes");
        return Answer::silent();
    }
    const int row = be16(f.data, 0);
    const int dots = f.data[2] << 16 | f.data[3] << 8 | f.data[4];
    const size_t count = (f.data.size() - 6) / 2;
    // A wrong dot count is only noted. The row is still built from the positions that arrived.
    if (size_t(dots) != count)
        fw.problem("position row at row " + std::to_string(row) + ": dot count " + std::to_string(dots) + " for " +
                   std::to_string(count) + " positions");
    std::vector<int> at;
    for (size_t i = 0; i < count; ++i) at.push_back(be16(f.data, 6 + 2 * i));
    // The row is just wide enough for its largest position: 17 needs 17 / 8 + 1 = 3 bytes. The
    // empty check keeps the end iterator from being dereferenced.
    Bytes bytes(at.empty() ? 0 : size_t(*std::max_element(at.begin(), at.end()) / 8 + 1), 0);
    // The leftmost dot is the top bit, so position 17 sets 0x40 in byte 2. Order and duplicates
    // make no difference.
    for (int x : at) bytes[size_t(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    auto reply = fw.putRows("position row", row, f.data[5], &bytes);
    return reply ? Answer::with(*reply) : Answer::silent();
}

SimDialect::Answer SimR7Dialect::pageEnd(SimFirmware& fw, const SimFrame& f) {
    auto page = fw.closePage();
    if (!page) return Answer::pass();  // the generic printer notes the stray page end
    if (m_blankTop > 0) {
        // Data and rows must grow together: 10 blank rows of 48 bytes put 480 zeros in front.
        page->data.insert(page->data.begin(), size_t(m_blankTop) * page->bytesPerRow, 0);
        page->rows += m_blankTop;
    }
    fw.addPage(std::move(*page));
    return Answer::with(fw.acknowledgeOpen(f.command, 0xE4));
}

SimDialect::Answer SimR7Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x03:
        m_blankTop = 0;
        return Answer::pass();
    case 0x1E:
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_blankTop = be16(f.data, 0);
        return Answer::with(fw.acknowledgeOpen(f.command, 0x1F));
    case 0x05:
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_totals.push_back(be16(f.data, 0));
        return Answer::with(fw.acknowledgeOpen(f.command, 0x06));
    case 0x83:
        return positionRow(fw, f);
    case 0xE3:
        return pageEnd(fw, f);
    case 0x23: {
        // Only label type 6, answered 0x33.
        const bool ok = f.data.size() == 1 && f.data[0] == 6;
        if (ok) fw.profile().labelType = 6;
        const Bytes yes = SimFrame::build(0x33, {1}), no = SimFrame::build(0x33, {0});
        return Answer::with({ok ? yes : no, no});
    }
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kR7Status));
        return Answer::pass();
    case 0x40:
        if (f.data.size() == 1 && f.data[0] == 11) {
            const Bytes& s = fw.profile().serial;
            // The length taken is capped by the stored serial, so a shorter one is sent whole.
            const size_t n = fw.profile().firmware[0] >= 3 ? 5 : 4;
            return Answer::with({SimFrame::build(0x4B, Bytes(s.begin(), s.begin() + std::min(n, s.size()))), {}});
        }
        return Answer::pass();
    case 0xF7:
        return Answer{true, fw.startUpdate(f)};
    case 0x52:
        return Answer::with(tagAnswer(fw.profile(), f));
    case 0x54:
        return Answer::with(countersAnswer(fw.profile()));
    case 0x1A:
        return Answer::with(rfidRecordAnswer(fw.profile()));
    default:
        return Answer::pass();
    }
}

}  // namespace qvsim
