#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvsim {

using Bytes = std::vector<uint8_t>;

// One frame as the printer's firmware sees it on the wire:
// 55 55, command, length (1 byte up to 255, else 2 bytes big-endian), data,
// XOR of command through data, AA AA.
struct SimFrame {
    uint8_t command = 0;
    Bytes data;
    Bytes raw;            // the frame's bytes as received
    bool checkOk = true;  // the check byte matched
    bool block = false;   // a firmware block frame (data: the two parameter bytes, then the payload)
    uint64_t atMs = 0;    // arrival time (platform::Clock::tickMs)

    static constexpr size_t kMaxData = 1018;  // a frame is at most 1024 bytes

    // The same request as `before`, the frame right ahead of it: the host asking again after an
    // answer it did not get in time. Firmware blocks are never the same request (a file may
    // carry the same block twice).
    bool sameRequestAs(const SimFrame& before) const;

    static Bytes build(uint8_t command, const Bytes& data);
    static uint8_t checkByte(const uint8_t* begin, const uint8_t* end);
};

}  // namespace qvsim
