#pragma once
#include <optional>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// Cuts the byte stream from the host into frames: many frames may come in one read, a frame
// may be split over reads, and bytes outside frames (the wake-up byte before the connect
// frame, line noise) are set aside as stray bytes.
class SimFrameReader {
public:
    void feed(const uint8_t* p, size_t n);
    // The next complete frame, or nothing until more bytes come.
    std::optional<SimFrame> next();
    // Bytes of an unfinished frame waiting for the rest.
    size_t pending() const { return m_buf.size(); }
    // Gives up an unfinished frame that never completed: its bytes become stray bytes.
    void dropPending();
    // Every stray byte so far, in order; taking them empties the store.
    Bytes takeStray();
    // During a firmware update the host sends block frames (two parameter bytes before the
    // length, then a check of checkBytes: 4 for CRC-32, 1 for XOR); 0 goes back to command frames.
    // Command frames are still recognised in between.
    void setBlockLayout(int checkBytes) { m_blockCheck = checkBytes; }

private:
    enum class Fit { Frame, NeedMore, NoFrame };
    // Whether a frame starts at offset at; on Frame, len is its length.
    Fit fitAt(size_t at, size_t& len, bool requireCheck) const;
    void toStray(size_t n);
    Fit fitBlockAt(size_t at, size_t& len) const;
    SimFrame takeBlockFrame(size_t len);

    Bytes m_buf;
    Bytes m_stray;
    int m_blockCheck = 0;
};

}  // namespace qvsim
