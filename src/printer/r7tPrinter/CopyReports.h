#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The copy reports of a printer that counts its copies itself, as they arrive in reads of any
// size: each complete report frame (0xE0) is counted once, however the reads cut the frames.
// Only the start of a frame still arriving is kept, so noise never piles up. Not thread-safe:
// one per listening page.
class CopyReports {
public:
    static constexpr uint8_t kReport = 0xE0;
    static constexpr uint8_t kError = 0xDB;

    struct Step {
        int newReports = 0;
        std::vector<uint8_t> error;  // the first error frame of these bytes (empty: none)
        // Data bytes 2..13 of each report of 14 data bytes, for the log.
        std::vector<std::vector<uint8_t>> details;
    };
    // Takes the bytes of one read.
    Step feed(const uint8_t* data, size_t size);
    int count() const { return m_count; }
    // The printer's copy counter in the first report (its data bytes 0-1), -1 before any.
    int firstCounter() const { return m_first; }
    // Bytes kept for a frame still arriving.
    size_t pendingBytes() const { return m_pending.size(); }

private:
    std::vector<uint8_t> m_pending;
    int m_count = 0;
    int m_first = -1;
};
