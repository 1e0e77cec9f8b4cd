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

private:
    enum class Fit { Frame, NeedMore, NoFrame };
    // Whether a frame starts at offset at; on Frame, len is its length.
    Fit fitAt(size_t at, size_t& len, bool requireCheck) const;
    void toStray(size_t n);

    Bytes m_buf;
    Bytes m_stray;
};

}  // namespace qvsim
