#include "tools/qvPrinterSim/SimFrameReader.h"

#include "tools/qvPrinterSim/SimUpdate.h"

namespace qvsim {
namespace {

bool headAt(const Bytes& b, size_t i) { return i + 1 < b.size() && b[i] == 0x55 && b[i + 1] == 0x55; }

}  // namespace

void SimFrameReader::feed(const uint8_t* p, size_t n) { m_buf.insert(m_buf.end(), p, p + n); }

void SimFrameReader::toStray(size_t n) {
    m_stray.insert(m_stray.end(), m_buf.begin(), m_buf.begin() + n);
    m_buf.erase(m_buf.begin(), m_buf.begin() + n);
}

void SimFrameReader::dropPending() { toStray(m_buf.size()); }

Bytes SimFrameReader::takeStray() {
    Bytes out;
    out.swap(m_stray);
    return out;
}

// The length field is one byte up to 255 and two bytes above, so a frame is tried both ways:
// the short form first, the long form only for lengths that need it. A form fits when its tail
// bytes are AA AA (and, where asked, its check byte matches).
SimFrameReader::Fit SimFrameReader::fitAt(size_t at, size_t& len, bool requireCheck) const {
    const size_t have = m_buf.size() - at;
    if (have < 4) return Fit::NeedMore;
    const uint8_t* f = m_buf.data() + at;
    auto fits = [&](size_t lenBytes, size_t n) {
        size_t total = 2 + 1 + lenBytes + n + 1 + 2;
        if (have < total) return Fit::NeedMore;
        if (f[total - 2] != 0xAA || f[total - 1] != 0xAA) return Fit::NoFrame;
        if (requireCheck && SimFrame::checkByte(f + 2, f + total - 3) != f[total - 3]) return Fit::NoFrame;
        len = total;
        return Fit::Frame;
    };
    Fit shortForm = fits(1, f[3]);
    if (shortForm != Fit::NoFrame) return shortForm;
    if (have < 5) return Fit::NeedMore;
    size_t n = size_t(f[3]) << 8 | f[4];
    if (n <= 255 || n > SimFrame::kMaxData) return Fit::NoFrame;
    return fits(2, n);
}

SimFrameReader::Fit SimFrameReader::fitBlockAt(size_t at, size_t& len) const {
    const size_t have = m_buf.size() - at;
    if (have < 6) return Fit::NeedMore;
    const uint8_t* f = m_buf.data() + at;
    const size_t total = 6 + size_t(f[5]) + size_t(m_blockCheck) + 2;
    if (have < total) return Fit::NeedMore;
    if (f[total - 2] != 0xAA || f[total - 1] != 0xAA) return Fit::NoFrame;
    len = total;
    return Fit::Frame;
}

// A block frame: its data is the two parameter bytes followed by the payload.
SimFrame SimFrameReader::takeBlockFrame(size_t len) {
    SimFrame frame;
    frame.block = true;
    frame.raw.assign(m_buf.begin(), m_buf.begin() + len);
    m_buf.erase(m_buf.begin(), m_buf.begin() + len);
    const Bytes& r = frame.raw;
    const size_t n = r[5];
    frame.command = r[2];
    frame.data = {r[3], r[4]};
    frame.data.insert(frame.data.end(), r.begin() + 6, r.begin() + 6 + n);
    if (m_blockCheck == 1) {
        frame.checkOk = SimFrame::checkByte(r.data() + 2, r.data() + 6 + n) == r[6 + n];
    } else {
        const uint32_t c = SimUpdate::crc32(r.data() + 2, 4 + n);
        frame.checkOk = (uint32_t(r[6 + n]) << 24 | uint32_t(r[7 + n]) << 16 | uint32_t(r[8 + n]) << 8 | r[9 + n]) == c;
    }
    return frame;
}

std::optional<SimFrame> SimFrameReader::next() {
    for (;;) {
        size_t head = 0;
        while (head < m_buf.size() && !headAt(m_buf, head)) ++head;
        // A last 0x55 may be the first half of a head still on its way.
        if (head == m_buf.size() && head > 0 && m_buf.back() == 0x55) --head;
        toStray(head);
        if (m_buf.size() < 2) return std::nullopt;

        size_t len = 0;
        if (m_blockCheck > 0) {
            Fit block = fitBlockAt(0, len);
            if (block == Fit::Frame) return takeBlockFrame(len);
            // A host that gave up the update talks in command frames again.
            size_t l = 0;
            if (block == Fit::NeedMore && fitAt(0, l, true) != Fit::Frame) return std::nullopt;
        }
        Fit fit = fitAt(0, len, false);
        if (fit == Fit::NeedMore) {
            // A stray 55 55 can look like the start of a long frame; a complete, well-checked
            // frame further on shows that it was not one.
            for (size_t h = 1; h + 1 < m_buf.size(); ++h) {
                size_t l = 0;
                if (headAt(m_buf, h) && fitAt(h, l, true) == Fit::Frame) {
                    toStray(h);
                    fit = Fit::Frame;
                    len = l;
                    break;
                }
            }
            if (fit == Fit::NeedMore) return std::nullopt;
        }
        if (fit == Fit::NoFrame) {
            toStray(1);
            continue;
        }
        SimFrame frame;
        frame.raw.assign(m_buf.begin(), m_buf.begin() + len);
        m_buf.erase(m_buf.begin(), m_buf.begin() + len);
        frame.command = frame.raw[2];
        size_t lenBytes = len - 7 == frame.raw[3] ? 1 : 2;
        frame.data.assign(frame.raw.begin() + 3 + lenBytes, frame.raw.end() - 3);
        frame.checkOk = SimFrame::checkByte(frame.raw.data() + 2, frame.raw.data() + len - 3) == frame.raw[len - 3];
        return frame;
    }
}

}  // namespace qvsim
