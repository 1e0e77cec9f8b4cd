/*
 * Answers the host's command frames for a simulated printer whose pages bring their own copy count
 * and whose progress the host polls. handle picks the answer by command; page start and page size
 * set the width and copy count that the rows and the page end then use. A closed page queues its
 * copies in m_toPrint, and tick counts them off into m_counter as time passes, which pageStatus
 * reports. Print start clears both counter and queue, print end only the queue. The profile in fw
 * holds the settings, the timing and the faults to play.
 */
#include "tools/qvPrinterSim/SimGen3Dialect.h"

#include <algorithm>
#include <map>

#include "platform/Clock.h"
#include "tools/qvPrinterSim/SimAnswerCodes.h"
#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }
// High byte first, the reverse of be16: 0x0102 is appended as 01 02.
void putBe16(Bytes& d, int v) {
    d.push_back(static_cast<uint8_t>(v >> 8));
    d.push_back(static_cast<uint8_t>(v));
}

SimFirmware::Reply answerWith(uint8_t code, uint8_t status) {
    return {SimFrame::build(code, {status}), SimFrame::build(code, {0})};
}

// The answer to command whose code the protocol leaves open (today + 0x10), with its status.
SimFirmware::Reply openTenth(const SimFirmware& fw, uint8_t command) {
    return fw.acknowledgeOpen(command, static_cast<uint8_t>(command + 0x10));
}

// Setting command -> the profile field it writes, the values the printer takes, and the code the
// protocol names for its answer (0: open, today + 0x10).
struct SettingRow {
    uint8_t SimProfile::*field;
    // Compared with the unsigned data byte, so 0 to 255 for the density refuses nothing: -2
    // arrives as 0xFE and is stored as 254.
    int min, max;
    uint8_t named;
};

const std::map<uint8_t, SettingRow>& settingTable() {
    static const std::map<uint8_t, SettingRow> t = {
        {0x21, {&SimProfile::density, 0, 255, 0}},  // a signed byte: -128 to 127
        {0x22, {&SimProfile::speed, 1, 5, 0}},      {0x23, {&SimProfile::labelType, 1, 5, 0x33}},
        {0x26, {&SimProfile::language, 1, 2, 0}},   {0x27, {&SimProfile::autoOff, 1, 4, 0}},
        {0x8E, {&SimProfile::paper, 0, 5, 0x8F}},
    };
    return t;
}

// The service commands the printer takes without more to say than yes: print count, encode key,
// motor, paper feed, hardware version, serial number, sensor limits, test page, position rows,
// Wi-Fi name and password, cancel, disconnect. Each is answered with status 1 in an open code.
bool acknowledgedService(uint8_t command) {
    for (uint8_t c : {0x15, 0x1C, 0x24, 0x25, 0x29, 0x2A, 0x2B, 0x80, 0x83, 0xA0, 0xA1, 0xDA, 0xFE})
        if (c == command) return true;
    return false;
}

// K6T and V9 report only the cover and the power, one byte earlier.
bool shortStatus(const SimProfile& p) { return p.model == "K6T" || p.model == "V9"; }

}  // namespace

SimDialect::Answer SimGen3Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    if (f.block) return Answer::pass();
    switch (f.command) {
    case 0x01: return printStart(fw, f);
    case 0x03:
        // Values of the page before must not leak in: a page size of two bytes sets neither, which
        // leaves the row width unchecked (0) and one copy.
        m_width = 0;
        m_copies = 1;
        return Answer::pass();  // the generic page start
    case 0x13: return pageSize(fw, f);
    case 0x84:
    case 0x85: return rows(fw, f);
    case 0xE3: return pageEnd(fw, f);
    case 0xF3: return printEnd(fw, f);
    case kPageStatus: return pageStatus(fw, f);
    case kHardwareInfo: return hardwareInfo(fw, f);
    case 0xA6: return Answer::with(fw.acknowledgeOpen(f.command, 0xA7));  // resume
    case 0xDC: return status(fw, f);
    case 0x40: return basicInfo(fw, f);
    case 0x28: {
        // Only the fields in settingTable go back to the model's values; the rest of the profile,
        // such as faults still to play, stays. An unknown model falls back to a default
        // SimProfile.
        const SimProfile defaults = SimProfile::find(fw.profile().model).value_or(SimProfile{});
        for (const auto& [command, row] : settingTable()) fw.profile().*(row.field) = defaults.*(row.field);
        return Answer::with(openTenth(fw, f.command));
    }
    case 0x52: return Answer::with(tagAnswer(fw.profile(), f));
    case 0x54: return Answer::with(countersAnswer(fw.profile()));
    case 0x1A: return Answer::with(rfidRecordAnswer(fw.profile()));
    case 0x50: {
        const std::string& text = fw.profile().photocell;
        const uint8_t code = openAnswerCode(fw.profile(), f.command, 0x60);
        return Answer::with({SimFrame::build(code, Bytes(text.begin(), text.end())), {}});
    }
    default:
        // This lookup is the precondition for setting, whose at() throws for a command without a
        // row.
        if (settingTable().count(f.command)) return setting(fw, f);
        if (acknowledgedService(f.command)) return Answer::with(openTenth(fw, f.command));
        return Answer::pass();
    }
}

SimDialect::Answer SimGen3Dialect::printStart(SimFirmware& fw, const SimFrame& f) {
    // A wrong length is only noted; the start is still acknowledged and the job state cleared.
    if (f.data.size() != 2) fw.problem("print start with " + std::to_string(f.data.size()) + " data bytes");
    m_counter = 0;
    m_toPrint.clear();
    m_nextCopyAt = 0;
    return Answer::with(fw.acknowledgeOpen(f.command, 0x02));
}

SimDialect::Answer SimGen3Dialect::pageSize(SimFirmware& fw, const SimFrame& f) {
    SimFirmware::Reply r = fw.acknowledgeOpen(f.command, 0x14);
    const size_t n = f.data.size();
    if (n != 2 && n != 4 && n != 6) {
        fw.problem("page size with " + std::to_string(n) + " data bytes");
        // The refusal fills both places of the reply, so the answer itself refuses; height, width
        // and copies keep their values.
        return Answer::with({r.refusal, r.refusal});
    }
    // Each longer form adds a field: 00 F0 01 80 00 03 is height 240, width 384 and 3 copies.
    fw.setPageHeight(be16(f.data, 0));
    if (n >= 4) m_width = be16(f.data, 2);
    if (n == 6) m_copies = be16(f.data, 4);
    if (n == 6 && m_copies < 1) fw.problem("page size with a copy count of 0");
    return Answer::with(r);
}

SimDialect::Answer SimGen3Dialect::rows(SimFirmware& fw, const SimFrame& f) {
    const bool bitmap = f.command == 0x85;
    if (f.data.size() < (bitmap ? 6u : 3u)) return Answer::pass();  // the generic printer notes it
    // Six bytes come before the pixels, which are padded to whole bytes: a width of 384 needs 48,
    // 385 needs 49. A width of 0 means none was given, so nothing is compared.
    if (bitmap && m_width > 0 && f.data.size() - 6 != size_t(m_width + 7) / 8)
        fw.problem("bitmap row at row " + std::to_string(be16(f.data, 0)) + " with " +
                   std::to_string(f.data.size() - 6) + " bytes for a width of " + std::to_string(m_width));
    // The generic printer keeps the rows and answers at a 200-row mark.
    std::optional<SimFirmware::Reply> r = fw.handleGeneric(f);
    // First row plus repeat count, which sits at byte 5 of a bitmap row and byte 2 of the other
    // kind: row 230 repeated 10 times ends at 240. On a page 240 high that completes it, and
    // unless the generic printer has already answered, the pause names row 239.
    const int end = be16(f.data, 0) + (bitmap ? f.data[5] : f.data[2]);
    if (!r && fw.inPage() && end == fw.pageHeight() && !fw.profile().pauseOnlyWhenAsked)
        r = SimFirmware::pause(end - 1);
    return r ? Answer::with(*r) : Answer::silent();
}

SimDialect::Answer SimGen3Dialect::pageEnd(SimFirmware& fw, const SimFrame& f) {
    // Only an open page is stored and queued for printing; a page end without one queues nothing
    // but is acknowledged all the same.
    if (auto page = fw.closePage()) {
        page->copies = m_copies;
        fw.addPage(std::move(*page));
        m_toPrint.push_back(std::max(m_copies, 0));
    } else {
        fw.strayPageEnd();
    }
    return Answer::with(fw.acknowledgeOpen(f.command, 0xE4));
}

SimDialect::Answer SimGen3Dialect::printEnd(SimFirmware&, const SimFrame&) {
    // What is not printed yet is dropped: the job is over (or stopped).
    m_toPrint.clear();
    // The counter is left alone, so a poll after the print end still reads the copies reached.
    m_nextCopyAt = 0;
    return Answer::pass();
}

uint8_t SimGen3Dialect::printerStatus(SimFirmware& fw) const {
    const SimProfile& p = fw.profile();
    // An open cover outranks missing paper: with both set the status is 1.
    if (p.capStatus != 0) return 1;    // "Box open"
    if (p.paperStatus != 0) return 2;  // "No paper"
    return 0;
}

void SimGen3Dialect::tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>&) {
    SimProfile& p = fw.profile();
    while (!m_toPrint.empty() && m_toPrint.front() <= 0) m_toPrint.pop_front();
    // The queue is kept here, so once the cover is closed or paper is back the remaining copies go
    // on, the interrupted one with its full time.
    if (m_toPrint.empty() || p.counterStuck || printerStatus(fw) != 0) {
        m_nextCopyAt = 0;  // nothing printing; a copy starts afresh when it can
        return;
    }
    // The first tick with work only sets the deadline. With an unscaled copyMs of 500 and a first
    // tick at 1000, the copy counts at the first tick from 1500 on.
    if (m_nextCopyAt == 0) {
        m_nextCopyAt = nowMs + platform::Clock::scaled(p.copyMs);
        return;
    }
    if (nowMs < m_nextCopyAt) return;
    int step = 1;
    if (p.pageStatusFaults.counterJump > 0) {
        step = p.pageStatusFaults.counterJump;
        // Cleared on use, so the jump happens once and later copies count singly again.
        p.pageStatusFaults.counterJump = 0;
    }
    // Kept to the 16 bits the status answer carries: 65535 plus 1 becomes 0.
    m_counter = (m_counter + step) & 0xFFFF;
    // A jump counts the copies it stands for; beyond them the counter overshoots.
    for (int left = step; left > 0 && !m_toPrint.empty();) {
        // With pages of 2 and 3 copies queued, a jump of 4 takes 2, drops the first page, then
        // takes 2 more and leaves 1. A page of 0 copies takes nothing and is dropped, so the loop
        // still ends.
        const int taken = std::min(left, m_toPrint.front());
        m_toPrint.front() -= taken;
        left -= taken;
        if (m_toPrint.front() == 0) m_toPrint.pop_front();
    }
    // Timed from this tick, not from the missed deadline, so a late tick does not make the
    // following copies bunch up.
    m_nextCopyAt = m_toPrint.empty() ? 0 : nowMs + platform::Clock::scaled(p.copyMs);
}

SimDialect::Answer SimGen3Dialect::pageStatus(SimFirmware& fw, const SimFrame& f) {
    if (f.data.size() != 1) return Answer::with(fw.noSupport(f.command));
    auto& faults = fw.profile().pageStatusFaults;
    int ready = fw.profile().readyLevel;
    // Each poll uses up one count of a fault, so the true values return by themselves after the
    // set number of polls.
    if (faults.notReadyPolls > 0) {
        --faults.notReadyPolls;
        ready = 0;
    }
    uint8_t status = printerStatus(fw);
    if (faults.statusTimes > 0) {
        --faults.statusTimes;
        // Only the reported byte changes; tick asks printerStatus itself and goes on printing.
        status = faults.status;
    }
    // Eight bytes: counter, two zeros, ready level, status, zero. Counter 3, ready level 200 and
    // status 0 give 00 03 00 00 00 C8 00 00.
    Bytes d;
    putBe16(d, m_counter);
    d.push_back(0);
    d.push_back(0);
    putBe16(d, ready);
    d.push_back(status);
    d.push_back(0);
    if (faults.lengthTimes > 0) {
        --faults.lengthTimes;
        // Cuts the data or pads it with zeros: a length of 4 drops ready level and status, 10 adds
        // two zeros.
        d.resize(static_cast<size_t>(faults.length), 0);
    }
    return Answer::with({SimFrame::build(openAnswerCode(fw.profile(), kPageStatus, kPageStatus + 1), d), {}});
}

SimDialect::Answer SimGen3Dialect::hardwareInfo(SimFirmware& fw, const SimFrame& f) {
    if (f.data.size() != 1) return Answer::with(fw.noSupport(f.command));
    const SimProfile& p = fw.profile();
    Bytes d = {p.hardware[0], p.hardware[1]};
    putBe16(d, p.pageRowLimit);
    putBe16(d, p.readyThreshold);
    return Answer::with({SimFrame::build(openAnswerCode(fw.profile(), kHardwareInfo, kHardwareInfo + 1), d), {}});
}

SimDialect::Answer SimGen3Dialect::status(SimFirmware& fw, const SimFrame& f) {
    if (f.data.size() != 1 || (f.data[0] != 1 && f.data[0] != 2)) return Answer::pass();
    const SimProfile& p = fw.profile();
    return Answer::with(statusAnswer(p, shortStatus(p) ? kK6tGen3Status : kK40Status));
}

SimDialect::Answer SimGen3Dialect::basicInfo(SimFirmware& fw, const SimFrame& f) {
    // The serial number has five bytes whatever the firmware.
    if (f.data.size() == 1 && f.data[0] == 11) {
        const Bytes& sn = fw.profile().serial;
        // The min keeps the end iterator inside a serial shorter than five bytes, which is then
        // sent whole.
        return Answer::with({SimFrame::build(0x4B, Bytes(sn.begin(), sn.begin() + std::min<size_t>(5, sn.size()))), {}});
    }
    return Answer::pass();
}

SimDialect::Answer SimGen3Dialect::setting(SimFirmware& fw, const SimFrame& f) {
    const SettingRow& row = settingTable().at(f.command);
    // Built before the range check so that a refusal carries the same code: label type 6 answers
    // 0x33 with status 0 and the stored type stays.
    SimFirmware::Reply r = row.named ? answerWith(row.named, 1) : openTenth(fw, f.command);
    if (f.data.size() != 1 || f.data[0] < row.min || f.data[0] > row.max) return Answer::with({r.refusal, r.refusal});
    fw.profile().*(row.field) = f.data[0];
    return Answer::with(r);
}

}  // namespace qvsim
