#pragma once
#include <cstdint>

namespace tolv::barcode {

// The automatic set choice of Code 128: FNC4 extended marks, runs of one character class,
// smoothing into sets A, B, C and single shifts, and the per-byte result.
class Code128Planner {
public:
    enum Mark : uint8_t { kOrdinary = 0, kExtended = 1, kLatched = 2, kOrdinaryInLatch = 3 };
    enum Class : uint8_t { kNeedA = 0, kDigit = 1, kAorB = 2, kNeedB = 3 };
    enum Set : uint8_t { kSetA = 0, kSetB = 1, kSetC = 2, kShiftA = 3, kShiftB = 4 };

    struct Run {
        uint16_t length;
        uint8_t cls;
        uint8_t set;
    };

    // Scratch bytes plan() needs for `length` input bytes (runs, 4-byte aligned by the caller).
    static uint32_t runBytes(int length) { return static_cast<uint32_t>(length) * sizeof(Run); }

    static Class classOf(uint8_t byte);
    static void markExtended(const uint8_t* data, int length, uint8_t* marks);
    // Fills marks[length] and sets[length]; runs is scratch for `length` entries.
    static void plan(const uint8_t* data, int length, uint8_t* marks, uint8_t* sets, Run* runs);

private:
    static int buildRuns(const uint8_t* data, int length, Run* runs);
    static void smooth(Run* runs, int count);
    static int mergeRuns(Run* runs, int count);
    static int evenOutSetC(Run* runs, int count);
};

}  // namespace tolv::barcode
