#include "tools/qvPrinterSim/SimGen2Dialect.h"

#include "tools/qvPrinterSim/SimAnswerCodes.h"
#include "tools/qvPrinterSim/SimConsumables.h"

#include "platform/Clock.h"

#include <algorithm>
#include <set>

namespace qvsim {
namespace {

constexpr int kStatusDataBytes = 24;

int be16(const Bytes& d, size_t at) { return d[at] << 8 | d[at + 1]; }

// A frame of the same data under another answer code.
Bytes recoded(const Bytes& frame, uint8_t code) {
    if (frame.size() < 7) return frame;
    return SimFrame::build(code, Bytes(frame.begin() + 4, frame.end() - 3));
}

constexpr uint8_t kLabelType = 0x23;
constexpr uint8_t kLabelTypeAnswer = 0x33;  // named
constexpr uint8_t kSpeed = 0x22;
constexpr uint8_t kSpeedRefusal = 0x32;  // the one code a speed refusal counts in

bool isK40(const SimProfile& p) { return p.model == "K40"; }

// Commands of the generation that the printer takes without further effect here.
const std::set<uint8_t>& plainCommands() {
    static const std::set<uint8_t> t = {0x1C, 0x24, 0x25, 0x29, 0x2A, 0x2B, 0x50, 0x80, 0x83, 0xA0, 0xA1, 0xDA, 0xFE};
    return t;
}

}  // namespace

SimFirmware::Reply SimGen2Dialect::acknowledged(const SimFirmware& fw, uint8_t command) {
    return fw.acknowledgeOpen(command, static_cast<uint8_t>(command + 0x10));
}

SimDialect::Answer SimGen2Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    if (f.block) return Answer::pass();
    const std::optional<uint16_t> kept = fw.profile().keptCounter;
    if (kept && !m_counterKept) {
        m_counter = *kept;
        m_counterKept = true;
    }
    switch (f.command) {
    case 0x01:
        if (!kept) m_counter = 0;
        m_copiesDue = 0;
        return Answer::pass();
    case 0x03:
        m_copies = 0;
        return Answer::pass();
    case 0x15:
        if (f.data.size() != 2) return Answer::with(fw.noSupport(f.command));
        m_copies = be16(f.data, 0);
        return Answer::with(acknowledged(fw, f.command));
    case 0xDA:
        if (f.data == Bytes{0x01}) cancelCopies();
        break;
    case 0x13: return pageSize(fw, f);
    case 0x85: return bitmapRow(fw, f);
    case 0xE3: return pageEnd(fw, f);
    case 0xA3: return pageCounter(fw, f);
    case 0xDC: return status(fw, f);
    case 0x40: return basicInfo(fw, f);
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x26:
    case 0x27:
    case 0x28: return setting(fw, f);
    default: break;
    }
    if (f.data == Bytes{0x01}) {
        // The consumables: this generation asks the tag records one after the other with 01.
        if (f.command == 0x52) {
            SimFrame k = f;
            k.data = {static_cast<uint8_t>(m_nextTag)};
            SimFirmware::Reply r = tagAnswer(fw.profile(), k);
            m_nextTag = r.answer.size() > 2 && r.answer[2] == 0x63 ? 1 : m_nextTag + 1;
            return Answer::with(r);
        }
        if (f.command == 0x54) return Answer::with(countersAnswer(fw.profile()));
        if (f.command == 0x1A) return Answer::with(rfidRecordAnswer(fw.profile()));
    }
    if (plainCommands().count(f.command)) return Answer::with(acknowledged(fw, f.command));
    return Answer::pass();
}

SimDialect::Answer SimGen2Dialect::pageSize(SimFirmware& fw, const SimFrame& f) {
    if (f.data.size() != 4) return Answer::pass();
    fw.setPageHeight(be16(f.data, 0));
    m_width = be16(f.data, 2);
    fw.setPageWidth(m_width);
    return Answer::with(fw.acknowledgeOpen(f.command, static_cast<uint8_t>(f.command + 1)));
}

SimDialect::Answer SimGen2Dialect::bitmapRow(SimFirmware& fw, const SimFrame& f) {
    const size_t expected = static_cast<size_t>(m_width + 7) / 8;
    if (m_width > 0 && f.data.size() >= 6 && f.data.size() - 6 != expected)
        fw.problem("bitmap row at row " + std::to_string(be16(f.data, 0)) + " has " +
                   std::to_string(f.data.size() - 6) + " bytes, the page width " + std::to_string(m_width) +
                   " needs " + std::to_string(expected));
    return Answer::pass();
}

SimDialect::Answer SimGen2Dialect::pageEnd(SimFirmware& fw, const SimFrame& f) {
    const bool inPage = fw.inPage();
    auto reply = fw.handleGeneric(f);
    if (inPage) countCopies(fw);
    return reply ? Answer::with(*reply) : Answer::silent();
}

void SimGen2Dialect::countCopies(SimFirmware& fw, int step) {
    const SimProfile& p = fw.profile();
    m_pageCopies = 0;
    if (m_copies == 0) {
        if (!p.counterStuck) m_counter = (m_counter + 1) & 0xFFFF;
        return;
    }
    m_step = std::max(step, 1);
    m_copiesDue = m_copies;
    m_nextCopyMs = platform::Clock::tickMs() + stepMs(p);
}

uint32_t SimGen2Dialect::stepMs(const SimProfile& p) const {
    return platform::Clock::scaled(p.copyIntervalMs * static_cast<uint32_t>(m_step));
}

void SimGen2Dialect::cancelCopies() { m_copiesDue = std::min(m_copiesDue, m_step); }

void SimGen2Dialect::tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>&) {
    const SimProfile& p = fw.profile();
    if (m_copiesDue == 0 || nowMs < m_nextCopyMs) return;
    if (p.counterStuck || (p.stallAfterCopies > 0 && m_pageCopies >= p.stallAfterCopies)) {
        m_copiesDue = 0;
        return;
    }
    // One step a tick at most, the next a whole step later: a late tick never shows the host
    // more copies at once than a step.
    int n = std::min(m_step, m_copiesDue);
    if (p.stallAfterCopies > 0) n = std::min(n, p.stallAfterCopies - m_pageCopies);
    m_copiesDue -= n;
    m_pageCopies += n;
    m_counter = (m_counter + n) & 0xFFFF;
    m_nextCopyMs = nowMs + stepMs(p);
}

SimDialect::Answer SimGen2Dialect::pageCounter(SimFirmware& fw, const SimFrame& f) {
    if (f.data != Bytes{0x01}) return Answer::with(fw.noSupport(f.command));
    const Bytes d = {static_cast<uint8_t>(m_counter >> 8), static_cast<uint8_t>(m_counter), 0, 0};
    return Answer::with({SimFrame::build(openAnswerCode(fw.profile(), f.command, 0xB3), d), {}});
}

SimDialect::Answer SimGen2Dialect::status(SimFirmware& fw, const SimFrame& f) {
    const SimProfile& p = fw.profile();
    if (f.data.size() != 1) return Answer::with(fw.noSupport(f.command));
    if (f.data[0] == 3) {
        // Connection information: hardware and firmware versions, head mode, RFID.
        const Bytes d = {p.hardware[0], p.hardware[1], p.firmware[0], p.firmware[1], 0, 0, 0, p.headMode,
                         static_cast<uint8_t>(p.rfid ? 1 : 0)};
        return Answer::with({SimFrame::build(0xDE, d), {}});
    }
    if (f.data[0] != 1 && f.data[0] != 2) return Answer::with(fw.noSupport(f.command));
    // 24 data bytes; the K40 reports cover, power, paper and RFID at reply bytes 13-16, the
    // K6T and V9 cover and power at 12 and 13.
    static constexpr StatusLayout kK40 = {kStatusDataBytes, 13, 14, 15, 16};
    static constexpr StatusLayout kK6t = {kStatusDataBytes, 12, 13, -1, -1};
    return Answer::with(statusAnswer(p, isK40(p) ? kK40 : kK6t));
}

SimDialect::Answer SimGen2Dialect::basicInfo(SimFirmware& fw, const SimFrame& f) {
    // The serial number has five bytes in this generation, whatever the firmware.
    if (f.data == Bytes{11}) {
        const Bytes& s = fw.profile().serial;
        return Answer::with({SimFrame::build(0x4B, Bytes(s.begin(), s.begin() + std::min<size_t>(5, s.size()))), {}});
    }
    return Answer::pass();
}

SimDialect::Answer SimGen2Dialect::setting(SimFirmware& fw, const SimFrame& f) {
    SimProfile& p = fw.profile();
    // The K40 of this generation takes densities -2 to 5 (sent as their low byte).
    if (f.command == 0x21 && isK40(p) && f.data.size() == 1 && (f.data[0] >= 0xFE || f.data[0] <= 5)) {
        p.density = f.data[0];
        return Answer::with(acknowledged(fw, f.command));
    }
    auto reply = fw.handleGeneric(f);
    if (!reply) return Answer::silent();
    // The label type answers 0x33, a refused speed 0x32; the others (and a speed taken) in an open
    // code.
    const uint8_t open = openAnswerCode(p, f.command, static_cast<uint8_t>(f.command + 0x10));
    const auto code = [&](const Bytes& frame) {
        if (f.command == kLabelType) return kLabelTypeAnswer;
        if (f.command == kSpeed && frame.size() > 4 && frame[4] == 0) return kSpeedRefusal;
        return open;
    };
    return Answer::with({recoded(reply->answer, code(reply->answer)), recoded(reply->refusal, code(reply->refusal))});
}

}  // namespace qvsim
