#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Clock.h"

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
    // The printer's record of when the frame came and was answered (platform::Clock::tickMs), set
    // by PrinterSim: the line was last seen empty at sinceMs, before the frame's first byte came;
    // its answer had gone out whole at answeredMs (0: no answer, or none yet).
    uint64_t sinceMs = 0;
    uint64_t answeredMs = 0;
    // The same request as the frame right before it (sameRequestAs) ...
    bool repeat = false;
    // ... asked again: that frame's answer had not gone out before this one came, or went out
    // too late to reach the host in time (answeredInTime). A repeat after an answer in time is a
    // second request, which a printer carries out twice.
    bool askedAgain = false;

    static constexpr size_t kMaxData = 1018;  // a frame is at most 1024 bytes
    // An answer out this soon after its frame came reached the host while it still waited: a host
    // under a test's time scale waits at least twice as long (the port wait's floor); the other
    // half allows for the line's own delay, both ways.
    static constexpr uint64_t kInTimeMs = platform::Clock::kPortWaitFloorMs / 2;

    // The same request as `before`, the frame right ahead of it. Firmware blocks are never the
    // same request (a file may carry the same block twice).
    bool sameRequestAs(const SimFrame& before) const;
    // The answer went out within kInTimeMs of the frame's coming.
    bool answeredInTime() const { return answeredMs != 0 && answeredMs - sinceMs <= kInTimeMs; }

    static Bytes build(uint8_t command, const Bytes& data);
    static uint8_t checkByte(const uint8_t* begin, const uint8_t* end);
};

}  // namespace qvsim
