/*
 * Answers one frame at a time by its command code and hands on with Answer::pass() what it does
 * not answer itself. The setting commands share one path: a pair of accepted and refused frames is
 * built first, then setting() checks the byte, writes it to the profile and picks the frame. The
 * page width from 0x13 is kept between frames, so that later bitmap rows can be measured against
 * it.
 */
#include "tools/qvPrinterSim/SimK40Dialect.h"

#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

bool oneToFive(uint8_t v) { return v >= 1 && v <= 5; }
bool upToFive(uint8_t v) { return v <= 5; }

}  // namespace

// The size is tested first, so takes() is not called on an empty frame. A refused value leaves the
// profile as it was.
SimDialect::Answer SimK40Dialect::setting(SimFirmware& fw, const SimFrame& f, const SimFirmware::Reply& r,
                                          uint8_t SimProfile::*field, bool (*takes)(uint8_t)) {
    const bool ok = f.data.size() == 1 && takes(f.data[0]);
    if (ok) fw.profile().*field = f.data[0];
    return Answer::with({ok ? r.answer : r.refusal, r.refusal});
}

SimFirmware::Reply SimK40Dialect::named(uint8_t code) {
    return {SimFrame::build(code, {1}), SimFrame::build(code, {0})};
}

SimDialect::Answer SimK40Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x03:
        // Forgets the width of the earlier page, so that rows are not measured against it when the
        // next page size comes without one.
        m_width = 0;
        return Answer::pass();
    case 0x13: {
        // Only the four-byte form carries a width. Numbers are high byte first: 01 80 is 384 dots.
        if (f.data.size() != 4) return Answer::pass();
        fw.setPageHeight(be16(f.data, 0));
        m_width = be16(f.data, 2);
        return Answer::with(fw.acknowledgeOpen(f.command, 0x14));
    }
    case 0x85:
        // Six header bytes stand before the dots, and the width is rounded up to whole bytes: 384
        // dots need 48 bytes, 385 need 49. With no width known the check is skipped. A wrong
        // length is only listed; the row is passed on all the same.
        if (m_width > 0 && f.data.size() >= 6 && f.data.size() - 6 != size_t((m_width + 7) / 8))
            fw.problem("bitmap row of " + std::to_string(f.data.size() - 6) + " bytes on a page " +
                       std::to_string(m_width) + " dots wide");
        return Answer::pass();
    case 0x22: {
        // Taken in any code; a refusal counts only in 0x32.
        SimFirmware::Reply r = fw.acknowledgeOpen(f.command, 0x32);
        r.refusal = named(0x32).refusal;
        return setting(fw, f, r, &SimProfile::speed, oneToFive);
    }
    case 0x23:
        return setting(fw, f, named(0x33), &SimProfile::labelType, oneToFive);
    case 0x8E:
        return setting(fw, f, named(0x8F), &SimProfile::paper, upToFive);
    case 0x21:
        // Densities -2 and -1 travel as FE and FF.
        return setting(fw, f, fw.acknowledgeOpen(f.command, 0x22), &SimProfile::density,
                       [](uint8_t v) { return v <= 5 || v >= 0xFE; });
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kK40Status));
        return Answer::pass();
    case 0x40:
        if (f.data.size() == 1 && f.data[0] == 11) {
            const Bytes& s = fw.profile().serial;
            // A serial number shorter than five bytes is sent whole.
            return Answer::with({SimFrame::build(0x4B, Bytes(s.begin(), s.begin() + std::min<size_t>(5, s.size()))), {}});
        }
        return Answer::pass();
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
